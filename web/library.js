// The page's side of the browser build (emcc --js-library): the data folder kept in IndexedDB, and
// the host's calls (web/WebHost.cpp).
mergeInto(LibraryManager.library, {
  // The data folder (/data, IDBFS) goes to IndexedDB whenever a directory under it is synced: the
  // engine syncs a file's directory after every atomic write (the rename of the new file over the old
  // one) and removal, so what IndexedDB holds is always a set of whole files. One sync runs at a time;
  // a request while one runs makes one more afterwards. IndexedDB writes the changes in one
  // transaction: a tab closed in the middle keeps the files of the sync before.
  //
  // The folder's files are listed and read in the same task that writes them to IndexedDB, after the
  // database has said what it holds (FS.syncfs lists them first and reads them a task later, when the
  // game may have removed or replaced some): one consistent set in one transaction.
  $tavolin8Persist__deps: ['$FS', '$IDBFS'],
  $tavolin8Persist: {
    running: false,
    again: false,
    done: 0,      // syncs finished, for tests and diagnostics
    waiting: [],  // functions to call once no sync is running or asked for
    request: function(mount) {
      if (mount) tavolin8Persist.mount = mount;
      if (tavolin8Persist.running) {
        tavolin8Persist.again = true;
        return;
      }
      tavolin8Persist.running = true;
      const target = tavolin8Persist.mount;
      const write = function(finish) {
        IDBFS.getRemoteSet(target, function(error, remote) {
          if (error) return finish(error);
          IDBFS.getLocalSet(target, function(error, local) {
            if (error) return finish(error);
            IDBFS.reconcile(local, remote, finish);
          });
        });
      };
      write(function(error) {
        if (error) console.warn('tavolin8: the data folder could not be written to IndexedDB', error);
        tavolin8Persist.running = false;
        tavolin8Persist.done++;
        if (tavolin8Persist.again) {
          tavolin8Persist.again = false;
          tavolin8Persist.request();
          return;
        }
        const waiting = tavolin8Persist.waiting;
        tavolin8Persist.waiting = [];
        waiting.forEach(function(f) { f(); });
      });
    },
    // A promise that holds once everything written so far is in IndexedDB.
    settled: function() {
      if (!tavolin8Persist.running) return Promise.resolve();
      return new Promise(function(resolve) { tavolin8Persist.waiting.push(resolve); });
    },
  },

  // fsync: a directory of a persistent mount is written out (see above); files have nothing to do.
  fd_sync__deps: ['$SYSCALLS', '$FS', '$IDBFS', '$tavolin8Persist'],
  fd_sync__postset: 'Module["tavolin8Persist"] = tavolin8Persist;',
  fd_sync: function(fd) {
    var stream = SYSCALLS.getStreamFromFD(fd);
    if (FS.isDir(stream.node.mode) && stream.node.mount.type === IDBFS) tavolin8Persist.request(stream.node.mount);
    return 0;
  },

  tavolin8_web_query: function(name) {
    const found = new URLSearchParams(location.search).get(UTF8ToString(name));
    return found === null ? 0 : allocateUTF8(found);
  },

  tavolin8_web_share: function(text) {
    const shared = UTF8ToString(text);
    if (navigator.share) {
      navigator.share({title: document.title, text: shared, url: location.origin + location.pathname})
          .catch(function() {});
      return 1;
    }
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(shared).catch(function(e) { console.warn('tavolin8: no clipboard', e); });
      return 2;
    }
    return 0;
  },

  tavolin8_web_open_page: function(name) {
    window.open(UTF8ToString(name), '_blank', 'noopener');
  },

  tavolin8_web_choose_colour: function(isCard, red, green, blue) {
    const input = document.getElementById('colour-chooser');
    if (!input) return;
    const hex = function(v) { return ('0' + v.toString(16)).slice(-2); };
    input.value = '#' + hex(red) + hex(green) + hex(blue);
    input.onchange = function() {
      const v = input.value;
      Module['_tavolin8_web_colour'](isCard, parseInt(v.substr(1, 2), 16), parseInt(v.substr(3, 2), 16),
                                     parseInt(v.substr(5, 2), 16));
    };
    input.click();
  },

  // The picked file is copied into the memory file system and prepared there (web/WebHost.cpp).
  tavolin8_web_choose_photo__deps: ['$FS'],
  tavolin8_web_choose_photo: function(isCard, maxBytes) {
    const input = document.getElementById('photo-chooser');
    if (!input) return;
    input.value = '';
    input.onchange = function() {
      const file = input.files && input.files[0];
      if (!file) return;
      if (file.size > maxBytes) {
        Module['_tavolin8_web_photo_refused'](isCard, 1);
        return;
      }
      file.arrayBuffer().then(function(bytes) {
        const path = '/tmp/picked-photo';
        FS.writeFile(path, new Uint8Array(bytes));
        const name = allocateUTF8(path);
        Module['_tavolin8_web_photo'](isCard, name);
        _free(name);
      }, function() { Module['_tavolin8_web_photo_refused'](isCard, 0); });
    };
    input.click();
  },
});
