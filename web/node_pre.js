// The node build reads the machine's environment as the desktop program does
// (QUARRY_ASSETS, XDG_STATE_HOME, HOME), not emscripten's made-up one.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});

// For the benchmarks: the size the wasm memory grew to (QUARRY_REPORT_MEMORY=1).
// Said while the runtime exits, before its file system closes the standard
// streams (node's own 'exit' event comes too late to write anything).
Module['preRun'].push(function () {
  if (!process.env.QUARRY_REPORT_MEMORY) return;
  __ATEXIT__.push(function () {
    process.stderr.write('wasm memory: ' + HEAP8.length + ' bytes\n');
  });
});
