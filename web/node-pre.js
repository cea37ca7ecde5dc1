// The programs for Node (emcc --pre-js): the process's environment is the program's, as for a native
// program (HOME, XDG_DATA_HOME, LANG, SDL_AUDIODRIVER, TAVOLIN8_SOLVER_DEALS, ...). Emscripten would
// otherwise give it a fixed one of its own.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  if (typeof ENV === 'undefined') return;  // a program that reads no environment
  for (var name in process.env) ENV[name] = process.env[name];
});
