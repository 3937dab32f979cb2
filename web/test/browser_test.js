'use strict';
// The browser build in Debian's headless Chromium: the page loads and draws its first frame (the
// help screen), Enter shows the map, an arrow moves the map cursor one tile (read from the
// canvas's pixels), a short move is played and recorded, and after a reload the page offers the
// match kept in the browser's storage and continues it. Any error in the page's console, an
// uncaught exception or a dialog fails the test.
//
//   node browser_test.js SITE_FOLDER [RECORD_OUT]
// RECORD_OUT: where the match record made in the browser is written, for the desktop program,
// with the final state the browser replayed it to in RECORD_OUT.state.
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {serve} = require('./serve.js');

const site = process.argv[2];
const recordOut = process.argv[3];
const TILE = 60;          // the map's tiles on the 720 x 720 picture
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

// The canvas's pixels, summed up: distinct colours, and per map tile the count of the cursor's
// light yellow.
function readCanvas(page) {
  return page.evaluate(tile => {
    const canvas = document.getElementById('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const colours = new Set();
    const cursor = new Map();
    let black = 0;
    for (let i = 0; i < data.length; i += 4) {
      const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
      colours.add((r << 16) | (g << 8) | b);
      if (r + g + b === 0) black++;
      if (r > 240 && g > 225 && b > 120 && b < 160) {
        const x = (i / 4) % canvas.width, y = Math.floor(i / 4 / canvas.width);
        const key = `${Math.floor(x / tile)},${Math.floor(y / tile)}`;
        cursor.set(key, (cursor.get(key) || 0) + 1);
      }
    }
    const best = [...cursor.entries()].sort((a, b) => b[1] - a[1])[0];
    return {
      width: canvas.width, height: canvas.height, colours: colours.size,
      black: black / (data.length / 4),
      cursor: best ? best[0].split(',').map(Number) : null,
      pixels: Array.from(data.filter((_, i) => i % 16 === 0)),  // a sample, to compare frames
    };
  }, TILE);
}

function differing(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) n++;
  return n / a.length;
}

async function press(page, key, settle = 400) {
  await page.keyboard.press(key);
  await pause(settle);
}

async function main() {
  if (!site || !fs.existsSync(path.join(site, 'valdren.wasm'))) {
    console.error('usage: node browser_test.js SITE_FOLDER [RECORD_OUT] (no valdren.wasm there)');
    process.exit(2);
  }
  const server = await serve(site, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'valdren-browser-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,  // the browser's storage survives the reload, and starts empty
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--window-size=900,900'],
  });
  const stopAll = () => {
    browser.process()?.kill('SIGKILL');
    server.close();
  };
  // Never left running: the whole test has a minute and a half.
  const watchdog = setTimeout(() => {
    console.error('browser test: no end after 90 s');
    stopAll();
    process.exit(1);
  }, 90000);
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

    // The time the program works in each of the page's frames: from the display's callback that
    // resumes it to its next wait for one (engine drawing and presentation included).
    await page.evaluateOnNewDocument(() => {
      const raf = window.requestAnimationFrame.bind(window);
      window.valdrenFrames = [];
      let resumed = 0;
      window.requestAnimationFrame = callback => raf(time => {
        resumed = performance.now();
        callback(time);
      });
      const original = window.requestAnimationFrame;
      window.requestAnimationFrame = callback => {
        if (resumed) window.valdrenFrames.push([resumed, performance.now() - resumed]);
        return original(callback);
      };
    });
    const started = Date.now();
    await page.goto(url);
    await page.waitForFunction('window.valdrenRunning === true', {timeout: 60000});
    await page.waitForFunction(() => {
      const c = document.getElementById('canvas');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      for (let i = 0; i < d.length; i += 4) if (d[i] || d[i + 1] || d[i + 2]) return true;
      return false;
    }, {timeout: 20000, polling: 100});
    console.log(`first frame after ${Date.now() - started} ms`);

    const help = await readCanvas(page);
    check(help.width === 720 && help.height === 720, `the canvas is 720 x 720 (${help.width} x ${help.height})`);
    check(help.colours >= 4 && help.black < 0.9 && help.cursor === null,
          `the help screen is drawn, without the map's cursor (${help.colours} colours)`);

    await press(page, 'Enter', 800);
    const map = await readCanvas(page);
    check(differing(help.pixels, map.pixels) > 0.5 && map.colours > 50,
          `Enter shows the map (${map.colours} colours)`);
    check(map.cursor !== null, `the map cursor is drawn (tile ${map.cursor})`);

    // Measured, not judged: the frame rate and the work of one frame on the map.
    await pause(2000);
    const timing = await page.evaluate(() => {
      const now = performance.now();
      const last = window.valdrenFrames.filter(([at]) => at > now - 2000);
      const work = last.map(([, ms]) => ms).sort((a, b) => a - b);
      const load = performance.getEntriesByType('resource').concat(performance.getEntriesByType('navigation'));
      return {
        fps: last.length / 2, median: work[Math.floor(work.length / 2)], p95: work[Math.floor(work.length * 0.95)],
        bytes: load.reduce((n, e) => n + (e.transferSize || 0), 0),
      };
    });
    const ms = value => (value === undefined ? '?' : value.toFixed(2));
    console.log(`measured: ${timing.fps} frames per second on the map; one frame's work ` +
                `${ms(timing.median)} ms (median), ${ms(timing.p95)} ms (95th percentile); ` +
                `first load ${(timing.bytes / 1e6).toFixed(2)} MB transferred`);

    await press(page, 'ArrowRight');
    const moved = await readCanvas(page);
    check(moved.cursor && map.cursor && moved.cursor[0] === map.cursor[0] + 1 &&
              moved.cursor[1] === map.cursor[1],
          `Right moves the cursor one tile right (${map.cursor} to ${moved.cursor})`);

    // A short move: back to the unit the cursor started on, choose it, one tile right, choose.
    await press(page, 'ArrowLeft');
    await press(page, 'Enter');
    await press(page, 'ArrowRight');
    await press(page, 'Enter', 1000);
    const played = await readCanvas(page);
    check(differing(moved.pixels, played.pixels) > 0.001, 'the move changes the picture');

    // The record is flushed after a pause in input; the page stores it in the browser.
    await pause(1200);
    const stored = await page.evaluate(async () => {
      await Module.persistState();
      const folder = '/state/valdren/matches';
      const names = FS.readdir(folder).filter(n => !n.startsWith('.'));
      return names.map(n => ({name: n, bytes: Array.from(FS.readFile(folder + '/' + n))}));
    });
    check(stored.length === 1 && stored[0].bytes.length > 0,
          `one match record kept in the browser (${stored.map(r => r.name + ': ' + r.bytes.length + ' bytes')})`);

    // Closing the tab and opening it again: the page offers the match and continues it.
    lines.length = 0;
    await page.reload();
    await page.waitForSelector('#choice:not([hidden])', {timeout: 60000});
    check(true, 'after a reload the page offers to continue the match');
    await page.click('#continue');
    await page.waitForFunction('window.valdrenRunning === true', {timeout: 20000});
    const resumedLine = () => lines.find(l => /resumed the match of .* at frame \d+/.test(l));
    for (let waited = 0; !resumedLine() && waited < 20000; waited += 100) await pause(100);
    await pause(500);
    check(resumedLine() !== undefined, `the match continues from the browser's storage (${resumedLine()})`);
    const after = await readCanvas(page);
    check(differing(after.pixels, help.pixels) > 0.5 && after.cursor !== null,
          'the continued match shows the map, not the help screen');
    check(differing(after.pixels, played.pixels) < 0.05,
          `the continued match looks as it was left (${(100 * differing(after.pixels, played.pixels)).toFixed(2)}% of pixels differ)`);

    await page.screenshot({path: path.join(site, '..', 'browser_test.png')});

    // The record replayed in the browser without a picture: its final state, for the desktop
    // program's replay of the same record to match.
    lines.length = 0;
    await page.goto(url + '?check-record');
    for (let waited = 0; !lines.some(l => /hash/i.test(l)) && waited < 20000; waited += 100) {
      await pause(100);
    }
    const state = lines.find(l => /hash/i.test(l));
    check(state !== undefined, `the record replays in the browser without a picture (${state})`);
    if (recordOut && state) {
      // The record as this page replayed it (the continued match has added to it).
      const bytes = await page.evaluate(() => {
        const folder = '/state/valdren/matches';
        const name = FS.readdir(folder).filter(n => !n.startsWith('.') && !n.includes('.orig'))[0];
        return Array.from(FS.readFile(folder + '/' + name));
      });
      fs.writeFileSync(recordOut, Buffer.from(bytes));
      fs.writeFileSync(recordOut + '.state', state + '\n');
    }
  } catch (error) {
    failures.push(`the test stopped: ${error.message}`);
  } finally {
    clearTimeout(watchdog);
    await browser.close().catch(() => {});
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  if (failures.length) console.log(`failures:\n  ${failures.join('\n  ')}`);
  console.log(`${passed} passed, ${failures.length} failed`);
  process.exit(failures.length ? 1 : 0);
}

main();
