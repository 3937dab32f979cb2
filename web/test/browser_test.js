'use strict';
// The browser build in a real headless browser (Debian's Chromium, or Firefox ESR), played as a
// player plays it:
//   - the page loads and draws its first frame (the help screen); Enter shows the map;
//   - the keyboard, a gamepad (a standard-mapped pad, as the browser reports one) and the mouse
//     move the map cursor, read from the canvas's pixels; the mouse is checked on a canvas the
//     page has scaled to a small tab, and it plays a short move with two clicks;
//   - the full-screen button gives the picture the whole screen; sound runs once the page has
//     had a key, and it is not silent;
//   - the match is recorded in the browser's storage; after a reload the page offers it and
//     continues it where it was left;
//   - a won match, continued, shows its result screen;
//   - a new match against the computer: the player ends the first turn, and the computer plays
//     the Enemy turn by itself and hands the turn back; its record is replayed in the page
//     without a picture, for the desktop program to replay to the same state;
//   - on a display faster than 60 frames a second the game keeps its 60;
//   - online, through the relay beside the page server (VALDREN_RELAY_PORT): Play online
//     creates a match and shows its code and link, a second browser opens the link and joins,
//     and a key of the creator's is seen in the joiner's; then the page creates a match that
//     the desktop program (VALDREN_DESKTOP) joins, each side playing its moves of a record
//     (VALDREN_SCRIPT), and both end in the same state with the same hash.
// The program's own measure of its frames' work is printed for comparison with the desktop
// program's. Any error in the page's console, an uncaught exception or a dialog fails the test.
//
//   node browser_test.js SITE_FOLDER [RECORD_OUT] [WON_RECORD]
// BROWSER=firefox runs Firefox ESR instead of Chromium. RECORD_OUT: where the record of the
// match against the computer is written, for the desktop program, with the final state the
// browser replayed it to in RECORD_OUT.state. WON_RECORD: a record of a match that was won.
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {spawn} = require('child_process');
const {serve} = require('./serve.js');

const [site, recordOut, wonRecord] = process.argv.slice(2);
const firefox = process.env.BROWSER === 'firefox';
const browserName = firefox ? 'Firefox' : 'Chromium';
const TILE = 60;          // the map's tiles on the 720 x 720 picture
const MATCHES = '/state/valdren/matches';
const failures = [];
let passed = 0;

function check(ok, what) {
  if (ok) {
    passed++;
    console.log(`ok: ${what}`);
  } else {
    failures.push(what);
    console.log(`FAILED: ${what}`);
  }
}

const pause = ms => new Promise(resolve => setTimeout(resolve, ms));

async function until(condition, ms, step = 100) {
  for (let waited = 0; waited < ms; waited += step) {
    const value = await condition();
    if (value) return value;
    await pause(step);
  }
  return condition();
}

// The canvas's pixels, summed up: distinct colours, the share of black, per map tile the count
// of the cursor's light yellow (the tile with most is the cursor's), the pixels near each of the
// given colours, and a sample to compare frames.
function readCanvas(page, colours = []) {
  return page.evaluate((tile, wanted) => {
    const canvas = document.getElementById('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const seen = new Set();
    const cursor = new Map();
    const near = wanted.map(() => 0);
    let black = 0;
    for (let i = 0; i < data.length; i += 4) {
      const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
      seen.add((r << 16) | (g << 8) | b);
      if (r + g + b === 0) black++;
      if (r > 240 && g > 225 && b > 120 && b < 160) {
        const x = (i / 4) % canvas.width, y = Math.floor(i / 4 / canvas.width);
        const key = `${Math.floor(x / tile)},${Math.floor(y / tile)}`;
        cursor.set(key, (cursor.get(key) || 0) + 1);
      }
      wanted.forEach(([wr, wg, wb], k) => {
        if (Math.abs(r - wr) <= 8 && Math.abs(g - wg) <= 8 && Math.abs(b - wb) <= 8) near[k]++;
      });
    }
    const best = [...cursor.entries()].sort((a, b) => b[1] - a[1])[0];
    return {
      width: canvas.width, height: canvas.height, colours: seen.size, near,
      black: black / (data.length / 4),
      cursor: best ? best[0].split(',').map(Number) : null,
      // One byte in 16, as a string: quick to hand over from the page (Firefox's protocol is
      // slow with long arrays).
      pixels: (() => {
        const sample = data.filter((_, i) => i % 16 === 0);
        let text = '';
        for (let i = 0; i < sample.length; i += 8192) {
          text += String.fromCharCode.apply(null, sample.subarray(i, i + 8192));
        }
        return text;
      })(),
    };
  }, TILE, colours);
}

function differing(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) n++;
  return n / a.length;
}

const sameTile = (a, b) => a && b && a[0] === b[0] && a[1] === b[1];

async function press(page, key, settle = 400) {
  await page.keyboard.press(key);
  await pause(settle);
}

// Where the centre of a map tile is on the page, on the canvas as the page has scaled it.
async function tileOnPage(page, [column, row]) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {x: r.left, y: r.top, width: r.width, height: r.height};
  });
  const scale = box.width / 720;
  return {x: box.x + (column + 0.5) * TILE * scale, y: box.y + (row + 0.5) * TILE * scale, box};
}

async function cursorAfter(page, action, settle = 500) {
  await action();
  await pause(settle);
  return (await readCanvas(page)).cursor;
}

// Before the page's own scripts: a gamepad the test holds (standard mapping, as browsers report
// most pads), and a tap on the sound the program produces.
function instrumentPage() {
  const buttons = Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}));
  const pad = {
    id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
    timestamp: 1, axes: [0, 0, 0, 0], buttons, vibrationActuator: null, hapticActuators: [],
  };
  let connected = false;
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value: () => (connected ? [pad, null, null, null] : [null, null, null, null]),
  });
  window.valdrenTestPad = {
    connect() {
      connected = true;
      const event = new Event('gamepadconnected');
      Object.defineProperty(event, 'gamepad', {value: pad});
      window.dispatchEvent(event);
    },
    set(button, down) {
      buttons[button] = {pressed: down, touched: down, value: down ? 1 : 0};
      pad.timestamp += 16;
    },
  };
  // The loudest sample the program has given the browser to play.
  window.valdrenSoundPeak = 0;
  const Context = window.AudioContext || window.webkitAudioContext;
  if (Context) {
    const create = Context.prototype.createScriptProcessor;
    Context.prototype.createScriptProcessor = function (...args) {
      const node = create.apply(this, args);
      let handler = null;
      Object.defineProperty(node, 'onaudioprocess', {
        configurable: true,
        get: () => handler,
        set: callback => {
          handler = callback;
          node.addEventListener('audioprocess', event => {
            callback.call(node, event);
            for (let c = 0; c < event.outputBuffer.numberOfChannels; c++) {
              const samples = event.outputBuffer.getChannelData(c);
              for (let i = 0; i < samples.length; i += 4) {
                const level = Math.abs(samples[i]);
                if (level > window.valdrenSoundPeak) window.valdrenSoundPeak = level;
              }
            }
          });
        },
      });
      return node;
    };
  }
}

async function launch(profile) {
  if (firefox) {
    return puppeteer.launch({
      browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
      headless: true, userDataDir: profile,
      extraPrefsFirefox: {'media.autoplay.default': 1, 'media.autoplay.blocking_policy': 0},
    });
  }
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,  // the browser's storage survives the reloads, and starts empty
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--window-size=900,900'],
  });
}

// A tab whose console lines are kept, failing the test on an error.
async function openTab(browser, lines) {
  const tab = await browser.newPage();
  await tab.setViewport({width: 900, height: 900});
  tab.on('console', message => {
    lines.push(message.text());
    if (message.type() === 'error') failures.push(`console error: ${message.text()}`);
  });
  tab.on('pageerror', error => failures.push(`page error: ${error.message}`));
  return tab;
}

// The desktop program without a window; resolves to its exit status and output.
function runDesktop(args, home) {
  return new Promise(resolve => {
    const child = spawn(process.env.VALDREN_DESKTOP, args, {
      env: Object.assign({}, process.env, {
        XDG_STATE_HOME: path.join(home, 'state'), XDG_CONFIG_HOME: path.join(home, 'config'),
        SDL_AUDIODRIVER: 'dummy',
      }),
    });
    let out = '', err = '';
    child.stdout.on('data', d => out += d);
    child.stderr.on('data', d => err += d);
    const timer = setTimeout(() => child.kill('SIGKILL'), 90000);
    child.on('close', status => {
      clearTimeout(timer);
      resolve({status, out, err});
    });
  });
}

async function playOnline(browser, url, relayPort) {
  console.log('online, through the relay beside the page server:');
  // --- The page's control: create, the code and its link; a second tab joins by the link -----
  const creatorLines = [], joinerLines = [];
  const creator = await openTab(browser, creatorLines);
  await creator.goto(url + '?online');
  await creator.waitForSelector('#create', {visible: true, timeout: 60000});
  await creator.click('#create');
  await creator.waitForSelector('#online-code', {visible: true, timeout: 20000});
  const shown = await creator.evaluate(() => ({
    text: document.getElementById('online-code').textContent,
    link: document.querySelector('#online-code a').href,
    address: location.search,
  }));
  const code = (/Match code: ([0-9A-Z]{4}-[0-9A-Z]{4})/.exec(shown.text) || [])[1];
  check(code && shown.link === `${url}?join=${code}` && shown.address === `?join=${code}`,
        `Play online creates a match and shows its code and the link that joins it (${shown.text})`);
  if (!code) return;
  // The friend: a browser of its own (a tab behind another would not be drawn, and so not
  // play), with storage of its own.
  const friendProfile = fs.mkdtempSync(path.join(os.tmpdir(), 'valdren-friend-'));
  const friend = await launch(friendProfile);
  const joiner = await openTab(friend, joinerLines);
  await joiner.goto(shown.link);
  await joiner.waitForSelector('#join', {visible: true, timeout: 60000});
  check(await joiner.evaluate(() => document.getElementById('code').value) === code,
        'the link opens the page with the code ready to join');
  await joiner.click('#join');
  const begun = lines => lines.some(l => l.includes('the match begins'));
  await until(() => begun(creatorLines) && begun(joinerLines), 20000);
  check(begun(creatorLines) && begun(joinerLines) &&
        creatorLines.some(l => l.includes('you play Friendly')) &&
        joinerLines.some(l => l.includes('you play Enemy')),
        'the two browsers meet through the relay: the creator plays Friendly, the joiner Enemy');
  // The help screen is the creator's: its Enter shows the map in both tabs.
  const before = await readCanvas(joiner);
  await creator.bringToFront();
  await creator.focus('#canvas');
  await press(creator, 'Enter', 300);
  const seen = await until(async () => {
    const now = await readCanvas(joiner);
    return now.cursor !== null && differing(before.pixels, now.pixels) > 0.5 && now;
  }, 10000);
  check(seen && (await readCanvas(creator)).cursor !== null,
        'the creator\'s Enter shows the map in the joiner\'s browser too');
  await friend.close();
  fs.rmSync(friendProfile, {recursive: true, force: true});
  await creator.close();

  // --- The page and the desktop program play one scripted match -------------------------------
  const script = process.env.VALDREN_SCRIPT;
  if (!process.env.VALDREN_DESKTOP || !script) return;
  const lines = [];
  const page = await openTab(browser, lines);
  await page.goto(url + '?online');
  await page.waitForSelector('#create', {visible: true, timeout: 60000});
  // The page's own program, started as its Create button starts it, with a record's moves for
  // its side and no picture, so that it prints its final state.
  await page.evaluate(bytes => {
    FS.writeFile('/tmp/script.vrec', new Uint8Array(bytes));
    Module.callMain(['--relay=' + window.valdrenRelayUrl(), '--create', '--script',
                     '/tmp/script.vrec', '--headless']);
  }, Array.from(fs.readFileSync(script)));
  const codeLine = await until(() => lines.find(l => /Match code: /.test(l)), 20000);
  const pageCode = codeLine && /Match code: (\S+)/.exec(codeLine)[1];
  check(pageCode, `the page creates a match for the desktop program (${codeLine})`);
  if (!pageCode) return;
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'valdren-desktop-'));
  const desktop = await runDesktop(['--relay=ws://127.0.0.1:' + relayPort, '--join=' + pageCode,
                                    '--script', script, '--headless'], home);
  fs.rmSync(home, {recursive: true, force: true});
  const pageState = await until(() => lines.find(l => / \| hash /.test(l)), 20000);
  const desktopState = desktop.out.trim();
  // The record's own replay is the state both must reach.
  const summary = script.replace(/\.vrec$/, '.summary');
  const expected = fs.existsSync(summary) ? fs.readFileSync(summary, 'utf8').trim() : desktopState;
  check(desktop.status === 0 && pageState && desktopState === pageState && pageState === expected,
        `the page and the desktop program end the match in the same state ` +
        `(page: ${pageState ? pageState.replace(/.*\| /, '') : 'none'}, desktop: ` +
        `${desktopState ? desktopState.replace(/.*\| /, '') : desktop.err.trim()})`);
  console.log(`online: the page and the desktop program: ${pageState}`);
  await page.close();
}

async function main() {
  if (!site || !fs.existsSync(path.join(site, 'valdren.wasm'))) {
    console.error('usage: node browser_test.js SITE_FOLDER [RECORD_OUT] [WON_RECORD] ' +
                  '(no valdren.wasm there)');
    process.exit(2);
  }
  const relayPort = Number(process.env.VALDREN_RELAY_PORT || 0);
  const server = await serve(site, 0, relayPort);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'valdren-browser-'));
  const browser = await launch(profile);
  console.log(`${browserName} ${await browser.version()}`);
  const stopAll = () => {
    browser.process()?.kill('SIGKILL');
    server.close();
  };
  // Never left running.
  const watchdog = setTimeout(() => {
    console.error('browser test: no end after 420 s');
    stopAll();
    process.exit(1);
  }, 420000);
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 900, height: 900});
    const lines = [];
    page.on('console', message => {
      lines.push(message.text());
      if (message.type() === 'error') failures.push(`console error: ${message.text()}`);
    });
    page.on('pageerror', error => failures.push(`page error: ${error.message}`));
    page.on('dialog', async dialog => {
      failures.push(`dialog: ${dialog.message()}`);
      await dialog.dismiss();
    });
    await page.evaluateOnNewDocument(instrumentPage);

    // --- First load: the help screen, then the map --------------------------------------------
    const started = Date.now();
    await page.goto(url + '?frame-times=60');
    await page.waitForFunction('window.valdrenRunning === true', {timeout: 60000});
    await page.waitForFunction(() => {
      const c = document.getElementById('canvas');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      for (let i = 0; i < d.length; i += 4) if (d[i] || d[i + 1] || d[i + 2]) return true;
      return false;
    }, {timeout: 20000, polling: 100});
    const firstFrame = Date.now() - started;

    const help = await readCanvas(page);
    check(help.width === 720 && help.height === 720, `the canvas is 720 x 720 (${help.width} x ${help.height})`);
    check(help.colours >= 4 && help.black < 0.9 && help.cursor === null,
          `the help screen is drawn, without the map's cursor (${help.colours} colours)`);
    check(await page.evaluate(() => !document.getElementById('sound').hidden),
          'before any key the page says that sound starts with the first click or key');

    await press(page, 'Enter', 800);
    const map = await readCanvas(page);
    check(differing(help.pixels, map.pixels) > 0.5 && map.colours > 50,
          `Enter shows the map (${map.colours} colours)`);
    check(map.cursor !== null, `the map cursor is drawn (tile ${map.cursor})`);

    // --- Sound, after that first key ----------------------------------------------------------
    const sound = await until(() => page.evaluate(() => {
      const context = window.Module && Module.SDL2 && Module.SDL2.audioContext;
      return context && context.state === 'running' && window.valdrenSoundPeak > 0.001 &&
          {state: context.state, rate: context.sampleRate, peak: window.valdrenSoundPeak};
    }), 5000);
    check(await page.evaluate(() => document.getElementById('sound').hidden),
          'after the first key the page no longer says that sound waits for it');
    // Headless Chromium has a sound sink of its own; Firefox plays through the machine's sound
    // server (tests/web_check starts one with a null sink).
    check(sound, `after the first key the sound plays (${sound ? `${sound.rate} Hz, peak ${sound.peak.toFixed(3)}` :
                                                              `silent${firefox ? ': is a sound server running?' : ''}`})`);

    // --- Measured, not judged: the program's frames on the map --------------------------------
    const reports = () => lines.filter(l => l.includes('frame work over'));
    const before = reports().length;
    await until(() => reports().length >= before + 2, 5000);
    const load = await page.evaluate(() => performance.getEntriesByType('resource')
        .concat(performance.getEntriesByType('navigation'))
        .reduce((n, e) => n + (e.transferSize || 0), 0));
    console.log(`measured: first frame after ${firstFrame} ms; first load ${(load / 1e6).toFixed(2)} MB transferred`);
    console.log(`measured in ${browserName}, on the map: ${(reports().pop() || 'no report').replace(/^valdren: /, '')}`);

    // --- The keyboard and a gamepad move the cursor -------------------------------------------
    const right = await cursorAfter(page, () => page.keyboard.press('ArrowRight'));
    check(sameTile(right, [map.cursor[0] + 1, map.cursor[1]]),
          `Right moves the cursor one tile right (${map.cursor} to ${right})`);
    await page.evaluate(() => window.valdrenTestPad.connect());
    await pause(300);
    const DPAD_LEFT = 14;
    const padLeft = await cursorAfter(page, async () => {
      await page.evaluate(b => window.valdrenTestPad.set(b, true), DPAD_LEFT);
      await pause(60);
      await page.evaluate(b => window.valdrenTestPad.set(b, false), DPAD_LEFT);
    });
    check(sameTile(padLeft, map.cursor), `the gamepad's pad left moves the cursor back (${right} to ${padLeft})`);

    // --- Full screen ----------------------------------------------------------------------------
    await page.click('#fullscreen');
    const full = await until(() => page.evaluate(() => {
      const element = document.fullscreenElement;
      const r = document.getElementById('canvas').getBoundingClientRect();
      return element && {id: element.id, side: Math.round(r.width), screen: Math.min(innerWidth, innerHeight)};
    }), 3000);
    check(full && full.id === 'frame' && Math.abs(full.side - full.screen) <= 1,
          `the full-screen button gives the picture the screen (${full ? `${full.side} px of ${full.screen}` : 'refused'})`);
    await page.evaluate(() => document.fullscreenElement && document.exitFullscreen());
    await until(() => page.evaluate(() => !document.fullscreenElement), 3000);

    // --- The page scaled to a small tab; the mouse ----------------------------------------------
    await page.setViewport({width: 560, height: 760});
    await pause(500);
    const scaled = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const r = canvas.getBoundingClientRect();
      // Every button of the page can still be clicked: the picture covers none of them.
      const covered = [...document.querySelectorAll('button, select')].filter(b => {
        const box = b.getBoundingClientRect();
        if (!box.width) return false;  // not shown now
        const x = box.left + box.width / 2, y = box.top + box.height / 2;
        return x > innerWidth || y > innerHeight || document.elementFromPoint(x, y) !== b;
      }).map(b => b.id);
      return {width: r.width, height: r.height, right: r.right, bottom: r.bottom, covered,
              rendering: getComputedStyle(canvas).imageRendering};
    });
    check(scaled.width < 720 && Math.abs(scaled.width - scaled.height) < 1 && scaled.right <= 560 &&
              scaled.bottom <= 760 && /pixelated|crisp-edges/.test(scaled.rendering) &&
              scaled.covered.length === 0,
          `in a 560 x 760 tab the picture is scaled to ${scaled.width.toFixed(0)} px, square, ` +
              `inside the tab, pixels kept sharp (${scaled.rendering}), every control in view ` +
              `and clickable${scaled.covered.length ? ` (not: ${scaled.covered})` : ''}`);
    const target = [map.cursor[0] + 3, map.cursor[1] - 2];
    const pointed = await cursorAfter(page, async () => {
      const at = await tileOnPage(page, target);
      await page.mouse.move(at.x, at.y, {steps: 4});
    });
    check(sameTile(pointed, target), `the pointer over tile ${target} moves the cursor there (${pointed})`);

    // A short move with the mouse: a click on the knight the cursor started on, one on the tile
    // right of it.
    const knight = await tileOnPage(page, map.cursor);
    await page.mouse.move(knight.x, knight.y, {steps: 4});
    await pause(300);
    await page.mouse.click(knight.x, knight.y);
    await pause(500);
    const chosen = await readCanvas(page);
    const beside = await tileOnPage(page, [map.cursor[0] + 1, map.cursor[1]]);
    await page.mouse.move(beside.x, beside.y, {steps: 4});
    await pause(300);
    await page.mouse.click(beside.x, beside.y);
    await pause(1500);
    const played = await readCanvas(page);
    check(differing(map.pixels, chosen.pixels) > 0.01 && differing(chosen.pixels, played.pixels) > 0.001,
          'a click on the knight marks where it can go, a click beside it moves it there');

    // --- Kept in the browser, continued after a reload ------------------------------------------
    await pause(1200);  // the record is flushed after a pause in input
    const stored = await page.evaluate(async folder => {
      await Module.persistState();
      return FS.readdir(folder).filter(n => !n.startsWith('.'))
          .map(n => `${n}: ${FS.stat(folder + '/' + n).size} bytes`);
    }, MATCHES);
    check(stored.length === 1 && !stored[0].endsWith(' 0 bytes'), `one match record kept in the browser (${stored})`);

    lines.length = 0;
    await page.reload();
    await page.waitForSelector('#choice:not([hidden])', {timeout: 60000});
    check(true, 'after a reload the page offers to continue the match');
    await page.click('#continue');
    await page.waitForFunction('window.valdrenRunning === true', {timeout: 20000});
    const resumedLine = () => lines.find(l => /resumed the match of .* at frame \d+/.test(l));
    await until(resumedLine, 20000);
    await pause(500);
    check(resumedLine() !== undefined, `the match continues from the browser's storage (${resumedLine()})`);
    const after = await readCanvas(page);
    check(differing(after.pixels, help.pixels) > 0.5 && after.cursor !== null,
          'the continued match shows the map, not the help screen');
    check(differing(after.pixels, played.pixels) < 0.05,
          `the continued match looks as it was left (${(100 * differing(after.pixels, played.pixels)).toFixed(2)}% of pixels differ)`);
    await page.screenshot({path: path.join(site, '..', firefox ? 'browser_test_firefox.png' : 'browser_test.png')});

    // --- A won match shows its result screen ----------------------------------------------------
    if (wonRecord) {
      await page.evaluate(async (folder, bytes) => {
        FS.writeFile(folder + '/won.vrec', new Uint8Array(bytes));
        await Module.persistState();
      }, MATCHES, Array.from(fs.readFileSync(wonRecord)));
      lines.length = 0;
      await page.reload();
      await page.waitForSelector('#choice:not([hidden])', {timeout: 60000});
      await page.click('#continue');
      await until(resumedLine, 30000);
      await pause(800);
      const FRIENDLY_BAND = [52, 100, 214], ENEMY_BAND = [200, 40, 44], PANEL = [14, 18, 32];
      const result = await readCanvas(page, [FRIENDLY_BAND, ENEMY_BAND, PANEL]);
      const [friendly, enemy, panel] = result.near;
      check(/won\.vrec/.test(resumedLine() || '') && Math.max(friendly, enemy) > 15000 && panel > 60000,
            `a won match continued shows the result screen (${resumedLine()}; banner ` +
                `${friendly > enemy ? 'Friendly' : 'Enemy'}, ${Math.max(friendly, enemy)} px)`);
    }

    // --- A new match against the computer -------------------------------------------------------
    // At the watching pace, so that its moves can be seen one by one.
    // On the second battle, chosen beside "New match".
    await page.select('#opponent', 'normal');
    await page.select('#pace', 'watch');
    await page.select('#scenario', '2');
    lines.length = 0;
    await Promise.all([page.waitForNavigation(), page.click('#restart')]);
    await page.waitForFunction('window.valdrenRunning === true', {timeout: 60000});
    check(await page.evaluate(() => !/new/.test(location.search) &&
                                    document.getElementById('opponent').value === 'normal' &&
                                    document.getElementById('pace').value === 'watch' &&
                                    document.getElementById('scenario').value === '2'),
          'New match starts at once, against the computer, at the pace and on the scenario chosen');
    await pause(500);
    await press(page, 'Enter', 800);
    // The player ends the Friendly turn at once (End Turn, the Escape menu's first item); the
    // computer plays the Enemy turn, Space making the rest of it faster.
    await press(page, 'Escape', 500);
    await press(page, 'Enter', 500);
    // Its turn is over when the picture has stood still for two seconds (the end of its turn
    // waits for the player's Enter).
    let last = (await readCanvas(page)).pixels, changes = 0, still = 0, looks = 0;
    const playStarted = Date.now();
    while (still < 4 && Date.now() - playStarted < 70000) {
      await press(page, ' ', 500);  // Space
      const now = (await readCanvas(page)).pixels;
      looks++;
      if (differing(last, now) > 0.001) {
        changes++;
        still = 0;
      } else {
        still++;
      }
      last = now;
    }
    check(changes >= 15, `the computer plays by itself (${changes} of ${looks} looks differ, ` +
                         `${((Date.now() - playStarted) / 1000).toFixed(0)} s)`);
    await press(page, 'Enter', 1000);  // the player takes the turn back from the banner

    // Its record, replayed in the browser without a picture: its final state, for the desktop
    // program's replay of the same record to match.
    await pause(1200);
    await page.evaluate(() => Module.persistState());
    lines.length = 0;
    await page.goto(url + '?check-record');
    const stateLine = () => lines.find(l => /hash/i.test(l));
    await until(stateLine, 30000);
    const state = stateLine();
    const turn = state && Number(/turn (\d+)/.exec(state)[1]);
    check(turn >= 3, `the computer's match, its Enemy turn played and the turn handed back, ` +
                         `replays in the browser to turn ${turn} (${state && state.slice(0, 40)}…)`);
    // Rowan, who leads the second battle's Friendly side, stands where it starts him: the
    // Friendly side only ended its turn.
    check(/F0 \(2,5\)/.test(state || ''), `the match was played on the second battle (${state && state.slice(0, 60)}…)`);
    if (recordOut && state) {
      const bytes = await page.evaluate(folder => {
        const newest = FS.readdir(folder).filter(n => !n.startsWith('.') && !n.includes('.orig'))
            .map(n => ({n, at: FS.stat(folder + '/' + n).mtime}))
            .sort((a, b) => b.at - a.at)[0].n;
        return Array.from(FS.readFile(folder + '/' + newest));
      }, MATCHES);
      fs.writeFileSync(recordOut, Buffer.from(bytes));
      fs.writeFileSync(recordOut + '.state', state + '\n');
    }

    // --- A faster display: the game keeps its 60 frames a second ------------------------------
    const fast = await browser.newPage();
    fast.on('console', message => lines.push(message.text()));
    await fast.evaluateOnNewDocument(() => {
      let next = performance.now();  // display frames 1/144 s apart
      window.requestAnimationFrame = callback => {
        next = Math.max(next + 1000 / 144, performance.now() - 1000 / 144);
        return setTimeout(() => callback(performance.now()), Math.max(0, next - performance.now()));
      };
    });
    lines.length = 0;
    await fast.goto(url + '?new&frame-times=120');
    await fast.waitForFunction('window.valdrenRunning === true', {timeout: 60000});
    await until(() => reports().length >= 2, 8000);
    const rate = Number((/([\d.]+) frames per second/.exec(reports().pop() || '') || [])[1]);
    check(rate >= 57 && rate <= 63, `on a display of 144 frames a second the game keeps 60 (${rate})`);
    await fast.close();

    if (relayPort) await playOnline(browser, url, relayPort);
  } catch (error) {
    failures.push(`the test stopped: ${error.message}`);
  } finally {
    clearTimeout(watchdog);
    await browser.close().catch(() => {});
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  if (failures.length) console.log(`failures:\n  ${failures.join('\n  ')}`);
  console.log(`${browserName}: ${passed} passed, ${failures.length} failed`);
  process.exit(failures.length ? 1 : 0);
}

main();
