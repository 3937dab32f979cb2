'use strict';
// The page around the program: the loading bar, the offer to continue a match kept in the
// browser's storage, play online, full screen, the record's download and the program's messages.
// The program is the desktop one; it starts once the pictures are loaded and the player has
// chosen.

const matchesFolder = '/state/valdren/matches';
const $ = id => document.getElementById(id);

function showMessage(line) {
  $('messages').textContent = line;
}

function setCover(text) {
  $('status').textContent = text;
  $('cover').hidden = !text;
}

// The records kept in the browser, newest first ("NAME.orig" copies left aside).
function keptRecords() {
  let names = [];
  try {
    names = FS.readdir(matchesFolder);
  } catch (e) {
    return [];
  }
  return names.filter(name => !name.startsWith('.') && !name.includes('.orig'))
      .map(name => ({name, stat: FS.stat(matchesFolder + '/' + name)}))
      .filter(r => FS.isFile(r.stat.mode))
      .sort((a, b) => b.stat.mtime - a.stat.mtime);
}

const opponentKey = 'valdren-opponent';
const paceKey = 'valdren-pace';
const scenarioKey = 'valdren-scenario';
const scenariosFolder = '/game/scenarios';
const parameters = new URLSearchParams(location.search);

// Who plays the Enemy side in the next match started or continued, and how fast the computer
// plays: the choices are kept.
function opponentArgs() {
  const level = $('opponent').value;
  return (level ? ['--computer=enemy', '--level=' + level] : []).concat(
      ['--pace=' + $('pace').value]);
}

// Network play goes through the relay that served the page: the same host under /relay,
// encrypted when the page is.
function relayUrl() {
  return (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/relay';
}
window.valdrenRelayUrl = relayUrl;

// The program prints the code of a match it created or joined; the page shows it with the link
// that joins it, and from then on a reload comes back to that match (the side token is kept in
// the browser's storage).
function showMatchCode(code) {
  const link = location.origin + location.pathname + '?join=' + code;
  const line = $('online-code');
  line.textContent = 'Match code: ' + code + ' \u00b7 your friend joins with it, or with this link: ';
  const anchor = document.createElement('a');
  anchor.href = link;
  anchor.textContent = link;
  line.appendChild(anchor);
  line.hidden = false;
  history.replaceState(null, '', location.pathname + '?join=' + code);
}

// "?online": create a match or join one by its code; "?join=CODE" (the link) offers that code.
function offerOnline() {
  setCover('Play online: create a match and send its code to a friend, or join one.');
  $('bar').hidden = true;
  $('online-panel').hidden = false;
  $('code').value = parameters.get('join') || '';
  $('create').onclick = () => start(['--relay=' + relayUrl(), '--create']);
  const join = () => {
    const code = $('code').value.trim();
    if (!/^[0-9a-z]{4}-?[0-9a-z]{4}$/i.test(code)) {
      showMessage('A match code is eight letters and digits, such as 7K3M-Q9XD.');
      $('code').focus();
      return;
    }
    start(['--relay=' + relayUrl(), '--join=' + code]);
  };
  $('join').onclick = join;
  $('code').onkeydown = event => { if (event.key === 'Enter') join(); };
  (parameters.get('join') ? $('join') : $('create')).focus();
}

// The scenarios the page holds, after the built-in two: each folder of the game's scenarios/
// with its title, offered in name order as the desktop program lists them.
function offerScenarios() {
  let names = [];
  try {
    names = FS.readdir(scenariosFolder).filter(name => !name.startsWith('.') &&
                                                       FS.isDir(FS.stat(scenariosFolder + '/' + name).mode));
  } catch (e) {
    return;
  }
  names.sort();
  for (const name of names) {
    let title = '';
    try {
      const ini = FS.readFile(scenariosFolder + '/' + name + '/scenario.ini', {encoding: 'utf8'});
      const line = ini.split('\n').find(l => l.startsWith('title='));
      if (line) title = line.slice(6).trim();
    } catch (e) {
    }
    const option = document.createElement('option');
    option.value = name;
    option.textContent = title ? name + ': ' + title : name;
    $('scenario').appendChild(option);
  }
  let kept = null;
  try {
    kept = localStorage.getItem(scenarioKey);
  } catch (e) {
  }
  // A scenario kept from an earlier visit that the page no longer has: the first battle.
  if (kept && [...$('scenario').options].some(o => o.value === kept)) $('scenario').value = kept;
}

// A new match starts on the scenario chosen; a continued one on its own.
function scenarioArgs() {
  return $('scenario').value === '1' ? [] : ['--scenario=' + $('scenario').value];
}

function start(args) {
  $('choice').hidden = true;
  $('online-panel').hidden = true;
  setCover('');
  $('canvas').focus();
  // A reload after "New match" offers to continue the match it began.
  if (parameters.has('new')) {
    parameters.delete('new');
    const rest = parameters.toString();
    history.replaceState(null, '', location.pathname + (rest ? '?' + rest : ''));
  }
  // A window of exactly 720 x 720: the page scales the canvas to the tab. Online, the other
  // player plays the Enemy side (or the Friendly one).
  const online = args.some(arg => arg.startsWith('--relay='));
  Module.callMain(['--scale', '1'].concat(args, online ? [] : opponentArgs()));
  window.valdrenRunning = true;
}

function offerStart() {
  offerScenarios();
  const records = keptRecords();
  // "?check-record": the newest record kept here replayed without a picture, its final state
  // printed as the desktop program's --replay FILE --headless prints it (for bug reports).
  if (parameters.has('check-record') && records.length) {
    setCover('Replaying ' + records[0].name + '…');
    Module.print = line => {
      console.log(line);
      setCover(line);
    };
    Module.onExit = () => { window.valdrenRunning = false; };
    Module.callMain(['--replay', matchesFolder + '/' + records[0].name, '--headless']);
    return;
  }
  if (parameters.has('online') || parameters.has('join')) {
    offerOnline();
    return;
  }
  if (records.length === 0 || parameters.has('new')) {
    start(scenarioArgs());
    return;
  }
  const when = new Date(records[0].stat.mtime).toLocaleString();
  setCover('A match is kept in this browser (last played ' + when + ').');
  $('bar').hidden = true;
  $('choice').hidden = false;
  $('continue').onclick = () => start(['--continue']);
  $('new').onclick = () => start(scenarioArgs());
  $('continue').focus();
}

var Module = {
  canvas: $('canvas'),
  // "?frame-times=N": the program reports how long its frames take, every N frames (the
  // figure compared with the desktop program's).
  preRun: [() => {
    if (parameters.get('frame-times')) ENV['VALDREN_FRAME_TIMES'] = parameters.get('frame-times');
  }],
  noInitialRun: true,
  print: line => console.log(line),
  // The program's own lines (resumed matches, records that cannot be written) are not errors
  // of the page; the last one stays on the page.
  printErr: line => {
    console.warn(line);
    showMessage(line);
    const code = /^valdren: Match code: ([0-9A-Z]{4}-[0-9A-Z]{4})$/.exec(line);
    if (code) showMatchCode(code[1]);
  },
  setStatus: text => {
    const progress = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
    if (progress) {
      $('bar').firstElementChild.style.width = (100 * progress[1] / progress[2]) + '%';
      $('status').textContent = 'Loading the pictures\u2026';
    }
  },
  onRuntimeInitialized: offerStart,
  onExit: code => {
    window.valdrenRunning = false;
    Module.persistState();
    setCover(code === 0 ? 'The game has closed. Reload the page to play again.'
                        : 'The game has stopped (see below). Reload the page to try again.');
  },
  onAbort: what => {
    setCover('The game has stopped: ' + what);
  },
};

$('fullscreen').onclick = () => {
  $('frame').requestFullscreen().then(() => $('canvas').focus()).catch(
      e => showMessage('Full screen is not allowed here: ' + e.message));
};

try {
  $('opponent').value = localStorage.getItem(opponentKey) || '';
  $('pace').value = localStorage.getItem(paceKey) || 'fast';
} catch (e) {
  // storage refused (a private window): the choices last for this page only
}
// Kept for the next visit (or for this page only where storage is refused).
function keep(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch (e) {
  }
}
$('opponent').onchange = () => {
  keep(opponentKey, $('opponent').value);
  if (window.valdrenRunning) {
    showMessage('The new choice plays from the next match ("New match"); in play, F2 hands ' +
                'the side to move to the computer and back.');
  }
  $('canvas').focus();
};
$('scenario').onchange = () => {
  keep(scenarioKey, $('scenario').value);
  if (window.valdrenRunning) showMessage('The new scenario plays from the next match ("New match").');
  $('canvas').focus();
};
$('pace').onchange = () => {
  keep(paceKey, $('pace').value);
  if (window.valdrenRunning) {
    showMessage('The computer plays at the new pace from the next match ("New match").');
  }
  $('canvas').focus();
};

// A new match: the page starts again, the match in play stays stored.
$('restart').onclick = () => {
  (Module.persistState ? Module.persistState() : Promise.resolve()).then(() => {
    parameters.set('new', '');
    location.search = parameters.toString();
  });
};

// Online play starts the page again, keeping the match in play stored.
$('online').onclick = () => {
  (Module.persistState ? Module.persistState() : Promise.resolve()).then(() => {
    location.search = 'online';
  });
};

$('download').onclick = () => {
  const records = typeof FS === 'undefined' ? [] : keptRecords();
  if (records.length === 0) {
    showMessage('No match has been recorded in this browser yet.');
    return;
  }
  const bytes = FS.readFile(matchesFolder + '/' + records[0].name);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
  link.download = records[0].name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
};

// Browsers hold sound until the player has used the page once.
const heard = () => { $('sound').hidden = true; };
addEventListener('pointerdown', heard, {once: true});
addEventListener('keydown', heard, {once: true});
