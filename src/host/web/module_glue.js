// Inside the module (--post-js): the page's ways in, with their strings put
// into the module's memory for the call.
Module['tobixKeyDown'] = function (key, code, modifiers) {
  var keyBytes = lengthBytesUTF8(key) + 1, codeBytes = lengthBytesUTF8(code) + 1;
  var k = _malloc(keyBytes), c = _malloc(codeBytes);
  stringToUTF8(key, k, keyBytes);
  stringToUTF8(code, c, codeBytes);
  try {
    return _tobix_key_down(k, c, modifiers) !== 0;
  } finally {
    _free(k);
    _free(c);
  }
};

Module['tobixText'] = function (text) {
  var bytes = lengthBytesUTF8(text) + 1;
  var t = _malloc(bytes);
  stringToUTF8(text, t, bytes);
  try {
    _tobix_text(t);
  } finally {
    _free(t);
  }
};

Module['tobixPointer'] = function (x, y, buttons) {
  _tobix_pointer(x, y, buttons);
};

Module['tobixWriteFile'] = function (path, bytes) {
  FS.writeFile(path, bytes);
};

Module['tobixReadScreen'] = function () {
  _tobix_read_screen();
};
