// Inside the module (--post-js): the page's ways in, with their strings put
// into the module's memory for the call.
function tobixWithKey(call, key, code, modifiers) {
  var keyBytes = lengthBytesUTF8(key) + 1, codeBytes = lengthBytesUTF8(code) + 1;
  var k = _malloc(keyBytes), c = _malloc(codeBytes);
  stringToUTF8(key, k, keyBytes);
  stringToUTF8(code, c, codeBytes);
  try {
    return call(k, c, modifiers) !== 0;
  } finally {
    _free(k);
    _free(c);
  }
}

Module['tobixKeyDown'] = function (key, code, modifiers) {
  return tobixWithKey(_tobix_key_down, key, code, modifiers);
};

// Whether the program takes the key, without giving it.
Module['tobixKeyTaken'] = function (key, code, modifiers) {
  return tobixWithKey(_tobix_key_taken, key, code, modifiers);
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

// The check of a learner's picture file, fed in pieces through one buffer.
Module['tobixCheckPictures'] = {
  maxBytes: function () { return _tobix_pictures_max_bytes(); },
  begin: function () { _tobix_pictures_check_begin(); },
  feed: function (bytes) {
    var at = _malloc(bytes.length);
    try {
      HEAPU8.set(bytes, at);
      _tobix_pictures_check_feed(at, bytes.length);
    } finally {
      _free(at);
    }
  },
  verdict: function () { return _tobix_pictures_check_verdict(); },
  count: function () { return _tobix_pictures_check_count(); },
};

// A file written in pieces under a passing name, then put in place at once.
Module['tobixFileWriter'] = function (path) {
  var passing = path + '.part';
  var stream = FS.open(passing, 'w');
  return {
    write: function (bytes) { FS.write(stream, bytes, 0, bytes.length); },
    close: function () {
      FS.close(stream);
      FS.rename(passing, path);
    },
    abandon: function () {
      FS.close(stream);
      FS.unlink(passing);
    },
  };
};
