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
// Storage never holds the page up: a stored record that is not the file's
// bytes, one that cannot be read, or no usable database at all is a missing
// file (the defaults, and one line on the console), and the game starts
// regardless. A database that another version of the page has made is left
// as it is; the settings are then kept in a database of this version's own.
// A save that cannot be kept says so on the console and the game goes on.
// A record that could not be read at all (the database failed or answered
// too late) may still be there: it is never written over, not by the
// defaults the game saves when it finds no file, until the player saves in
// Settings (any save once the game has drawn its first frame).
// Module.settingsSaves counts the saves IndexedDB has committed;
// Module.playLevelKey is where the editor leaves its one level to play.
{
  const DATABASE = 'quorvel';
  const DATABASE_VERSION = 1;
  // Where this version keeps the settings when DATABASE is another's.
  const OWN_DATABASE = `quorvel-v${DATABASE_VERSION}`;
  const STORE = 'files';
  const SETTINGS_NAME = 'settings.set';
  const FOLDER = '/Quorvel';
  const SETTINGS_PATH = `${FOLDER}/${SETTINGS_NAME}`;
  const LEVEL_SET_KEY = 'quorvel-levels';
  const EDITOR_LEVEL_KEY = 'quorvel-play-level';
  // The game's LEVEL_COUNT (selection_test.cpp holds the two equal).
  const MAX_LEVELS = 25;
  // A database that has not answered in this time is given up (for now).
  const OPEN_MILLISECONDS = 4000;
  // The start waits this long for the stored settings at most.
  const LOAD_MILLISECONDS = 8000;

  Module.settingsSaves = 0;
  Module.playLevelKey = EDITOR_LEVEL_KEY;
  // The game page's layer sets this at its first frame: later saves are the
  // player's own, from Settings.
  Module.settingsPlayerSaves = false;

  let unread = false;  // the stored record may exist but could not be read

  let database = null;  // the promise of the database in use, once asked for

  // Opens name at this version. Resolves to the connection, or to null when
  // the database there is another version's (or lacks the store).
  const Open = (name) => new Promise((resolve, reject) => {
    let givenUp = false;
    setTimeout(() => {
      givenUp = true;
      reject(new Error('the browser\'s database does not answer'));
    }, OPEN_MILLISECONDS);
    const request = indexedDB.open(name, DATABASE_VERSION);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
    };
    request.onsuccess = () => {
      const db = request.result;
      if (givenUp || !db.objectStoreNames.contains(STORE)) {
        db.close();
        resolve(null);
        return;
      }
      // Another page upgrading the database: let it.
      db.onversionchange = () => {
        db.close();
        database = null;
      };
      resolve(db);
    };
    request.onerror = (event) => {
      if (request.error && request.error.name === 'VersionError') {
        event.preventDefault();
        resolve(null);
      } else {
        reject(request.error);
      }
    };
    request.onblocked = () => {
      givenUp = true;
      reject(new Error('another tab holds the database open'));
    };
  });

  const Database = () => {
    if (!database) {
      database = Open(DATABASE).then((db) => {
        if (db) return db;
        err(`The stored files belong to another version of this page; this one keeps its settings apart ("${OWN_DATABASE}")`);
        return Open(OWN_DATABASE).then((own) => {
          if (!own) throw new Error(`"${OWN_DATABASE}" is not usable either`);
          return own;
        });
      });
      database.catch(() => { database = null; });
    }
    return database;
  };

  const LoadSettings = () => Database().then((db) => new Promise((resolve, reject) => {
    const request = db.transaction(STORE, 'readonly').objectStore(STORE).get(SETTINGS_NAME);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  }));

  // The stored record as the file's bytes, or null with the reason when it
  // is not one (only what StoreSettings puts there is).
  const SettingsBytes = (record) => {
    if (record === undefined) return { bytes: null, why: '' };
    if (typeof record === 'string') record = new TextEncoder().encode(record);
    if (!(record instanceof Uint8Array)) {
      const kind = record === null ? 'null' : typeof record === 'object' ?
        Object.prototype.toString.call(record).slice(8, -1) : typeof record;
      return { bytes: null, why: `a stored ${kind}, not the file` };
    }
    return { bytes: record, why: '' };
  };

  const StoreSettings = (bytes) => Database().then((db) => new Promise((resolve, reject) => {
    const transaction = db.transaction(STORE, 'readwrite');
    transaction.objectStore(STORE).put(bytes, SETTINGS_NAME);
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => reject(transaction.error || new Error('the save was undone'));
  }));

  // Saves go one after another, each with the file as it then stands.
  let saving = Promise.resolve();
  const SaveSettings = () => {
    if (unread && !Module.settingsPlayerSaves) return;
    saving = saving.then(() => {
      let bytes;
      try {
        bytes = FS.readFile(SETTINGS_PATH);
      } catch (e) {
        return undefined;
      }
      return StoreSettings(bytes).then(() => {
        Module.settingsSaves++;
      }, (error) => {
        err(`The settings could not be kept in this browser (${error}); they last until the page is left`);
      });
    });
  };

  // Puts the stored settings in place; resolves when they are, or when the
  // page cannot have them (said on the console), never later than
  // LOAD_MILLISECONDS.
  const PlaceSettings = () => {
    let late = false;
    const placed = new Promise((resolve) => {
      LoadSettings().then((record) => {
        if (late) return;  // the game has started with the defaults
        const found = SettingsBytes(record);
        if (found.bytes) FS.writeFile(SETTINGS_PATH, found.bytes);
        if (found.why) err(`The saved settings are not usable (${found.why}); starting with the defaults`);
      }).catch((error) => {
        unread = true;
        err(`The saved settings could not be read in this browser (${error}); starting with the defaults, ` +
            'and they are not saved over unless you save in Settings');
      }).then(resolve);
    });
    const waited = new Promise((resolve) => {
      setTimeout(() => resolve(true), LOAD_MILLISECONDS);
    });
    return Promise.race([placed, waited]).then((timedOut) => {
      if (!timedOut) return;
      late = true;
      unread = true;
      err('The saved settings took too long to read; starting with the defaults, ' +
          'and they are not saved over unless you save in Settings');
    });
  };

  const Asked = (parameter) => new RegExp(`[?&]${parameter}(&|$)`).test(location.search);

  const HandedOverLevels = () => {
    try {
      if (Asked('level=editor')) {
        const text = sessionStorage.getItem(EDITOR_LEVEL_KEY);
        return text === null ? null : [text];
      }
      return JSON.parse(sessionStorage.getItem(LEVEL_SET_KEY) || 'null');
    } catch (e) {
      return null;
    }
  };

  const HandOverLevels = () => {
    const editor = Asked('level=editor');
    if (!editor && !Asked('levels=session')) return;
    const levels = HandedOverLevels();
    if (!Array.isArray(levels) || levels.length === 0) {
      err(`No level set was handed over (sessionStorage "${editor ? EDITOR_LEVEL_KEY : LEVEL_SET_KEY}"); ` +
          'playing the shipped levels');
      return;
    }
    for (const name of FS.readdir(FOLDER)) {
      if (/^lvl\d+\.qlv$/.test(name)) FS.unlink(`${FOLDER}/${name}`);
    }
    levels.slice(0, MAX_LEVELS).forEach((text, n) => {
      FS.writeFile(`${FOLDER}/lvl${n}.qlv`, String(text));
    });
  };

  Module.preRun = [].concat(Module.preRun || [], () => {
    try { FS.mkdir(FOLDER); } catch (e) { /* already there */ }
    addRunDependency('quorvel-settings');
    PlaceSettings().then(() => removeRunDependency('quorvel-settings'));
    const rename = FS.rename;
    FS.rename = (from, to) => {
      rename.call(FS, from, to);
      // The game names its files relative to its folder, the root.
      if (PATH_FS.resolve(to) === SETTINGS_PATH) SaveSettings();
    };
  });

  const initialised = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = () => {
    HandOverLevels();
    if (initialised) initialised();
  };
}
