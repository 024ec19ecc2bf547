// The browser's side of the game's files, run before the game starts (and
// before the level editor's module, which reads the same settings).
//  - The settings file is kept in IndexedDB between visits: it is put in
//    place before the game starts, and stored again each time the game
//    replaces it (a save renames the new file over the old one).
//  - A page may hand the game a level set of its own: with `levels=session`
//    in the address, the JSON array of level file texts in sessionStorage
//    under "quorvel-levels" replaces the shipped levels (the first 25 become
//    lvl0.qlv, lvl1.qlv, ...). With `level=editor`, the level editor's one
//    level, the text in sessionStorage under "quorvel-play-level", is the
//    only level (web.cpp then plays it at once).
// Module.settingsSaves counts the saves IndexedDB has committed.
(function () {
  var DATABASE = 'quorvel';
  var STORE = 'files';
  var SETTINGS_NAME = 'settings.set';
  var FOLDER = '/Quorvel';
  var LEVEL_SET_KEY = 'quorvel-levels';
  var EDITOR_LEVEL_KEY = 'quorvel-play-level';
  var MAX_LEVELS = 25;

  Module.settingsSaves = 0;

  function OpenDatabase() {
    return new Promise(function (resolve, reject) {
      var request = indexedDB.open(DATABASE, 1);
      request.onupgradeneeded = function () { request.result.createObjectStore(STORE); };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error); };
    });
  }

  function LoadSettings() {
    return OpenDatabase().then(function (db) {
      return new Promise(function (resolve, reject) {
        var request = db.transaction(STORE, 'readonly').objectStore(STORE).get(SETTINGS_NAME);
        request.onsuccess = function () { db.close(); resolve(request.result); };
        request.onerror = function () { db.close(); reject(request.error); };
      });
    });
  }

  function StoreSettings(bytes) {
    return OpenDatabase().then(function (db) {
      return new Promise(function (resolve, reject) {
        var transaction = db.transaction(STORE, 'readwrite');
        transaction.objectStore(STORE).put(bytes, SETTINGS_NAME);
        transaction.oncomplete = function () { db.close(); resolve(); };
        transaction.onerror = function () { db.close(); reject(transaction.error); };
      });
    });
  }

  function SaveSettings() {
    var bytes;
    try {
      bytes = FS.readFile(FOLDER + '/' + SETTINGS_NAME);
    } catch (e) {
      return;
    }
    StoreSettings(bytes).then(function () {
      Module.settingsSaves++;
    }, function (error) {
      err('The settings could not be kept in this browser (' + error + '); they last until the page is left');
    });
  }

  function HandedOverLevels() {
    try {
      if (/[?&]level=editor(&|$)/.test(location.search)) {
        var text = sessionStorage.getItem(EDITOR_LEVEL_KEY);
        return text === null ? null : [text];
      }
      return JSON.parse(sessionStorage.getItem(LEVEL_SET_KEY) || 'null');
    } catch (e) {
      return null;
    }
  }

  function HandOverLevels() {
    var editor = /[?&]level=editor(&|$)/.test(location.search);
    if (!editor && !/[?&]levels=session(&|$)/.test(location.search)) return;
    var levels = HandedOverLevels();
    if (!Array.isArray(levels) || levels.length === 0) {
      err('No level set was handed over (sessionStorage "' + (editor ? EDITOR_LEVEL_KEY : LEVEL_SET_KEY) +
          '"); playing the shipped levels');
      return;
    }
    FS.readdir(FOLDER).forEach(function (name) {
      if (/^lvl\d+\.qlv$/.test(name)) FS.unlink(FOLDER + '/' + name);
    });
    levels.slice(0, MAX_LEVELS).forEach(function (text, n) {
      FS.writeFile(FOLDER + '/lvl' + n + '.qlv', String(text));
    });
  }

  Module.preRun = [].concat(Module.preRun || [], function () {
    try { FS.mkdir(FOLDER); } catch (e) { /* already there */ }
    addRunDependency('quorvel-settings');
    LoadSettings().then(function (bytes) {
      if (bytes) FS.writeFile(FOLDER + '/' + SETTINGS_NAME, bytes);
    }, function (error) {
      err('The saved settings could not be read in this browser (' + error + ')');
    }).then(function () {
      removeRunDependency('quorvel-settings');
    });
    var rename = FS.rename;
    FS.rename = function (from, to) {
      rename.call(FS, from, to);
      // The game names its files relative to its folder, the root.
      if (PATH_FS.resolve(to) === FOLDER + '/' + SETTINGS_NAME) SaveSettings();
    };
  });

  var initialised = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    HandOverLevels();
    if (initialised) initialised();
  };
})();
