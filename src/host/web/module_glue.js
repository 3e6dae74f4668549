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

// A whole file put in place at once.
Module['tobixWriteFile'] = function (path, bytes) {
  var writer = Module['tobixFileWriter'](path, bytes.length);
  try {
    writer.write(bytes);
  } catch (error) {
    writer.abandon();
    throw error;
  }
  writer.close();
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

// A file written in pieces, unseen until close puts it in place at once
// (web_files.cpp); each piece goes straight into the program's store. The
// size, where the page knows it, has the room made at once.
Module['tobixFileWriter'] = function (path, expectedBytes) {
  var nameBytes = lengthBytesUTF8(path) + 1;
  var name = _malloc(nameBytes);
  var writer;
  try {
    stringToUTF8(path, name, nameBytes);
    writer = _tobix_file_begin(name, expectedBytes || 0);
  } finally {
    _free(name);
  }
  if (writer < 0) throw new Error('cannot write ' + path + ' (errno ' + -writer + ')');
  var open = true;
  function ending(call) {
    if (!open) throw new Error(path + ': the writing has ended');
    open = false;
    call(writer);
  }
  return {
    write: function (bytes) {
      if (!open) throw new Error(path + ': the writing has ended');
      if (!bytes.length) return;
      var at = _tobix_file_extend(writer, bytes.length);
      if (!at) throw new Error('cannot write ' + path);
      HEAPU8.set(bytes, at);  // after the call: the memory may have grown
    },
    close: function () { ending(_tobix_file_put_in_place); },
    abandon: function () { if (open) ending(_tobix_file_abandon); },
  };
};

// The program's main, started by the page once the runtime is up (the page
// asks for noInitialRun). Emscripten's own start calls exit() when main
// returns, and main returns at its first wait (Asyncify unwinds it): that
// exit throws, and the first throw of a page costs a millisecond or more
// before the first frame. The program's end never returns (WebProgramEnded).
Module['tobixStart'] = function (args) {
  var argc = args.length + 1;
  var argv = stackAlloc((argc + 1) * 4);
  HEAP32[argv >> 2] = allocateUTF8OnStack(thisProgram);
  for (var i = 1; i < argc; i++) HEAP32[(argv >> 2) + i] = allocateUTF8OnStack(args[i - 1]);
  HEAP32[(argv >> 2) + argc] = 0;
  _main(argc, argv);
};
