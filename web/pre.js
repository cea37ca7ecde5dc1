// Runs before the program starts (emcc --pre-js): the data folder /data is mounted from IndexedDB
// and read in full before main(), and the page's lifecycle reaches the game (felt_web_page_hidden):
// hidden or left, the game saves itself; shown again, it goes on.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('tavolin8-data');
  FS.syncfs(true, function(error) {
    // Without IndexedDB (a private window of some browsers) the game plays on, unsaved.
    if (error) console.warn('tavolin8: the saved data could not be read from IndexedDB', error);
    removeRunDependency('tavolin8-data');
  });
});
Module['postRun'] = Module['postRun'] || [];
Module['postRun'].push(function() {
  const hidden = function(yes) {
    if (Module['_felt_web_page_hidden']) Module['_felt_web_page_hidden'](yes ? 1 : 0);
  };
  document.addEventListener('visibilitychange', function() { hidden(document.visibilityState === 'hidden'); });
  window.addEventListener('pagehide', function() { hidden(true); });
  window.addEventListener('pageshow', function(event) { if (event.persisted) hidden(false); });
});
