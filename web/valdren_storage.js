// The page's side of the program's files, run before the program starts: the packed game folder
// is the working directory, and the state folder ($XDG_STATE_HOME: the log and the match records,
// with the settings beside them) lives in the browser's storage (IndexedDB), read before the
// program starts and written back while it runs, so a closed tab can continue its match.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['XDG_STATE_HOME'] = '/state';
  ENV['XDG_CONFIG_HOME'] = '/state/config';  // the settings (sound, level) are kept too
  ENV['HOME'] = '/home/web_user';
  ENV['SDL_VIDEODRIVER'] = 'emscripten';
  FS.mkdir('/game');
  FS.chdir('/game');
  FS.mkdir('/state');
  FS.mount(IDBFS, {}, '/state');
  addRunDependency('valdren-storage');
  FS.syncfs(true, function (error) {
    if (error) Module['printErr']('valdren: the browser storage cannot be read: ' + error);
    // Only now may the page write back: before, it would store an empty folder over the records.
    Module['storageLoaded'] = !error;
    removeRunDependency('valdren-storage');
  });
});

// Writes the state folder into the browser's storage; one write at a time, a request made
// during one is done after it. Resolves when what was there at the call is stored.
Module['persistState'] = (function () {
  let running = null;
  let again = null;
  function write() {
    return new Promise(function (resolve) {
      FS.syncfs(false, function (error) {
        if (error) Module['printErr']('valdren: the browser storage cannot be written: ' + error);
        resolve(!error);
      });
    });
  }
  return function () {
    if (!Module['storageLoaded']) return Promise.resolve(false);
    if (!running) {
      running = write().then(function (ok) { running = null; return ok; });
      return running;
    }
    if (!again) {
      again = running.then(function () { again = null; return Module['persistState'](); });
    }
    return again;
  };
})();

Module['postRun'] = Module['postRun'] || [];
Module['postRun'].push(function () { Module['persistState'](); });
// The records are flushed by the program at each turn's end and after a pause in input; the
// page stores them a moment later, and at once when the tab is hidden or closed.
setInterval(function () {
  Module['persistState']();
}, 1000);
addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') Module['persistState']();
});
addEventListener('pagehide', function () { Module['persistState'](); });
