// The browser build in a real browser: Debian's chromium, headless, driven by puppeteer-core, loading
// the page from the local static server (web/serve.py).
//  - The phone app (390 x 844 CSS pixels, pixel ratio 3, touch), in the browser's own profile, as the
//    installed app (display mode standalone): one visit online, where the browser must find it
//    installable (the DevTools protocol's installability errors: none) and the service worker must
//    cache every file of the site under this build's name. Then the server stops, and everything
//    after is offline: the app starts from the cache; safe-area insets (the protocol's override) put
//    the table inside them, at 2:3 with the device's pixels, in portrait and in landscape; a card
//    dragged past the drag threshold and back is no move (at two scales). The recorded winning game of
//    tests/data (mouse-game.script, 46 clicks in design points) is played with touch events: one move
//    a tap whose finger wanders under the threshold, one with a second finger put down and lifted
//    during it (the engine follows the first finger only). After 10 moves the renderer is killed
//    (no page hide) and the app opened again: it resumes. The back gesture (the browser's history
//    back) closes the settings dialog, then on the table saves and ends the game; Play resumes it.
//    The pictures must match the native headless ones, the win must reach IndexedDB, and Web Audio
//    must run from the first touch on. Last, a new build on the server: the open app keeps its own
//    files, the new one is cached apart and takes over once no old page is open, the old cache goes.
//  - A desktop window (640 x 960, pixel ratio 1, mouse): the same game by mouse clicks; after 10 moves
//    the page is reloaded (without the deal in its address): the game resumes where it was (the same
//    picture); hiding the page saves the game again; the U key takes the last move back (the picture
//    of 9 moves), and the game is won from there.
//  - The themes dialog's card-back photo and colour, on a phone by touch: the file input's photo is
//    prepared into the data folder and chosen, the colour input's colour reaches the game; then
//    Escape closes the dialogs and on the table leaves the game running, as on the desktop.
//  - With --measure FILE: the first frame's time on a first and a repeat visit and from the app's
//    cache (five starts offline), each touch move's frame (its callback's time and the time from the
//    touch to its end) during a drag, and the frames a second while the clear display's cards fly,
//    written as JSON.
//
// Usage: node browser_test.mjs --native EXE --site DIR --server SERVE_PY --deal DEAL --game SCRIPT
//        --work DIR [--chromium PATH] [--measure FILE]
// Exit status 0 when everything holds; 77 when chromium is missing.
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, word, i, all) => {
  if (word.startsWith('--')) pairs.push([word.slice(2), all[i + 1]]);
  return pairs;
}, []));
const chromium = args.chromium || '/usr/bin/chromium';
if (!fs.existsSync(chromium)) {
  console.log(`no ${chromium}: skipped`);
  process.exit(77);
}
const work = path.resolve(args.work);
fs.rmSync(work, {recursive: true, force: true});
fs.mkdirSync(work, {recursive: true});

const DESIGN_WIDTH = 640, DESIGN_HEIGHT = 960;
const MID_GAME = 10;  // moves before the mid-game picture and the reload
// The share of unmatched pixels allowed (see differing()): a 640 x 960 canvas matches the native
// picture but for a few edges (0.1 % here); the phone's 3x canvas, scaled down for the comparison,
// differs along every edge (3-4 %). Another moment of the same game differs by 13 % or more.
const DESKTOP_TOLERANCE = 0.01, PHONE_TOLERANCE = 0.07;
// The themes dialog's card-back colour and photo items, in design points.
const THEMES_CARD_COLOUR = [405, 696], THEMES_CARD_PHOTO = [515, 696];
const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
};
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// --- the recorded game and the native pictures -------------------------------------------------------
const clicks = [];
for (const line of fs.readFileSync(args.game, 'utf8').split('\n')) {
  const words = line.trim().split(/\s+/);
  if (words[0] === 'down') clicks.push([Number(words[1]), Number(words[2])]);
}
const native = (script, name) => {
  const data = path.join(work, `native-data-${name}`);
  execFileSync(args.native, ['--headless', '--data-dir', data, '--deal', args.deal, '--script', '-'],
               {input: script, cwd: work, env: {...process.env, SDL_AUDIODRIVER: 'dummy', SDL_VIDEODRIVER: 'dummy'}});
};
const rest = 'idle\nframes 60\n';
native(`${rest}dump deal.json\nscreenshot native-dealt.png\n`, 'dealt');
const played = n => clicks.slice(0, n).map(([x, y]) => `down ${x} ${y}\nup ${x} ${y}\nidle\n`).join('');
native(rest + played(MID_GAME) + `${rest}screenshot native-mid.png\n`, 'mid');
native(rest + played(MID_GAME - 1) + `${rest}screenshot native-undone.png\n`, 'undone');
native(rest + played(1) + `${rest}screenshot native-one.png\n`, 'one');
const dealCode = JSON.parse(fs.readFileSync(path.join(work, 'deal.json'), 'utf8')).game.dealCode;

// The share of pixels of one picture that no pixel of the other within one pixel's distance matches
// within 10 % per channel, both at 640 x 960 and below the clock bar (the native clock counts frames,
// the page's counts time); the larger of the two ways. WebGL places and filters edges a little
// differently from the native software renderer: a card or a glyph out of place still counts.
function rgb(file) {
  return execFileSync('convert', [file, '-resize', '640x960!', '-crop', '640x880+0+80', '+repage', '-depth', '8', 'rgb:-'],
                      {maxBuffer: 1 << 24});
}
function unmatched(a, b, width, height) {
  let count = 0;
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const i = (y * width + x) * 3;
      let found = false;
      for (let dy = -1; dy <= 1 && !found; ++dy)
        for (let dx = -1; dx <= 1 && !found; ++dx) {
          const yy = y + dy, xx = x + dx;
          if (yy < 0 || yy >= height || xx < 0 || xx >= width) continue;
          const j = (yy * width + xx) * 3;
          found = Math.abs(a[i] - b[j]) <= 26 && Math.abs(a[i + 1] - b[j + 1]) <= 26 && Math.abs(a[i + 2] - b[j + 2]) <= 26;
        }
      if (!found) ++count;
    }
  return count / (width * height);
}
function differing(picture, reference) {
  const a = rgb(picture), b = rgb(reference);
  return Math.max(unmatched(a, b, 640, 880), unmatched(b, a, 640, 880));
}

// --- the server and the browser ------------------------------------------------------------------------
// A static server of `folder` on 127.0.0.1 (`port` 0: any free one); the app's test stops it to be
// offline and starts another on the same port (the same origin) with the next build.
async function serve(folder, port = 0) {
  const child = spawn('python3', [args.server, '--port', String(port), '--quiet', folder], {stdio: ['ignore', 'pipe', 'inherit']});
  const address = await new Promise((resolve, reject) => {
    child.stdout.once('data', chunk => resolve(String(chunk).trim()));
    child.once('exit', code => reject(new Error(`the server ended (${code})`)));
  });
  child.removeAllListeners('exit');
  return {address, port: Number(new URL(address).port),
          stop: () => new Promise(resolve => { child.once('exit', resolve); child.kill(); })};
}
let server = await serve(args.site);
const base = server.address;
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  // WebGL on the CPU (no GPU here), and sound to nowhere: Web Audio still runs as on a real device.
  args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
});

async function openPage(context, viewport) {
  const page = await context.newPage();
  page.on('pageerror', error => failures.push(`page error: ${error.message}`) && console.log(`page error: ${error.message}`));
  page.on('console', message => {
    if (message.type() === 'error' || message.text().startsWith('tavolin8')) console.log(`console: ${message.text()}`);
  });
  await page.setViewport(viewport);
  return page;
}

// Loads `address` and waits for the first frame and a resting table; answers the first frame's time.
async function load(page, address, reload = false) {
  if (reload) await page.reload({waitUntil: 'load'});
  else await page.goto(address, {waitUntil: 'load'});
  await page.waitForFunction(() => window.Module && Module.firstFrameTime, {timeout: 30000});
  await settle(page);
  return page.evaluate(() => Module.firstFrameTime);
}

// Waits until the game loop has rested for a while (animations, searches and particles done).
async function settle(page, quietMs = 1000) {
  const deadline = Date.now() + 30000;
  let since = null;
  while (Date.now() < deadline) {
    const resting = await page.evaluate(() => Module._tavolin8_web_idle());
    if (resting) {
      since ??= Date.now();
      if (Date.now() - since >= quietMs) return;
    } else {
      since = null;
    }
    await sleep(50);
  }
  throw new Error('the game never came to rest');
}

// Design points (origin bottom left) to the page's CSS pixels over the canvas.
async function toPage(page, [x, y]) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  });
  return [box[0] + x / DESIGN_WIDTH * box[2], box[1] + (DESIGN_HEIGHT - y) / DESIGN_HEIGHT * box[3]];
}

async function tap(page, cdp, point, secondFinger) {
  const [x, y] = await toPage(page, point);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y, id: 1}]});
  if (secondFinger) {
    const [x2, y2] = await toPage(page, secondFinger);
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y, id: 1}, {x: x2, y: y2, id: 2}]});
    await sleep(40);
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: [{x, y, id: 1}]});
  }
  await sleep(40);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

// A finger down at `from`, through `path` (design points), lifted at the last point; one touch
// event per point, each a little after the one before.
async function stroke(page, cdp, from, path) {
  let [x, y] = await toPage(page, from);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y, id: 1}]});
  for (const point of path) {
    await sleep(20);
    [x, y] = await toPage(page, point);
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [{x, y, id: 1}]});
  }
  await sleep(40);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

// The browser's own back (its button, a phone's back gesture): to the history entry before this one.
async function back(page, cdp) {
  const history = await cdp.send('Page.getNavigationHistory');
  await cdp.send('Page.navigateToHistoryEntry', {entryId: history.entries[history.currentIndex - 1].id});
  await sleep(300);
}

// Before any script of the page: it runs as the installed app (display mode standalone, which a
// headless browser cannot be put in: the media query answers as in the app's window), and every
// animation frame's callback is timed, with the frames it drew and the touches before it.
const installedApp = () => {
  const query = window.matchMedia.bind(window);
  window.matchMedia = text => /display-mode:\s*standalone/.test(text)
      ? {matches: true, media: text, onchange: null, addEventListener() {}, removeEventListener() {}, addListener() {}, removeListener() {}}
      : query(text);
  window.tavolin8Frames = [];
  window.tavolin8Touches = [];
  window.addEventListener('touchmove', () => window.tavolin8Touches.push(performance.now()), true);
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = callback => request(time => {
    // (Frames may come before the program's exports work: never let the count stop the callback.)
    const drawn = () => {
      try {
        return window.Module && Module.calledRun ? Module._felt_web_frames_drawn() : 0;
      } catch (error) {
        return 0;
      }
    };
    const before = drawn(), start = performance.now();
    callback(time);
    const end = performance.now();
    if (window.tavolin8Frames.length < 20000) window.tavolin8Frames.push([start, end - start, drawn() - before]);
  });
};

// For each touch move since `since` (the page's clock): the first frame after it that drew, its
// callback's time (the touch's logic: SDL's events, the card moved, the frame drawn) and the time from
// the touch to that frame's end.
async function touchFrames(page, since) {
  return page.evaluate(since => {
    const logic = [], latency = [];
    for (const touch of window.tavolin8Touches.filter(t => t >= since)) {
      const frame = window.tavolin8Frames.find(([start, , drew]) => start >= touch && drew > 0);
      if (!frame) continue;
      logic.push(frame[1]);
      latency.push(frame[0] + frame[1] - touch);
    }
    return {logic, latency};
  }, since);
}

// The canvas's place in CSS pixels and its pixels.
async function canvasBox(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
    return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height,
            pixelWidth: c.width, pixelHeight: c.height, ratio: devicePixelRatio, innerWidth, innerHeight};
  });
}

// The table shown whole inside the safe area (insets in CSS pixels), as large as it fits, at 2:3,
// with the device's pixels.
async function checkFits(page, insets, what) {
  await sleep(300);
  await settle(page, 300);
  const b = await canvasBox(page);
  const safe = {left: insets.left || 0, top: insets.top || 0, right: b.innerWidth - (insets.right || 0),
                bottom: b.innerHeight - (insets.bottom || 0)};
  const inside = b.left >= safe.left - 0.5 && b.top >= safe.top - 0.5 && b.right <= safe.right + 0.5 && b.bottom <= safe.bottom + 0.5;
  const fills = Math.abs(b.width - (safe.right - safe.left)) < 1 || Math.abs(b.height - (safe.bottom - safe.top)) < 1;
  const shape = Math.abs(b.width * 3 - b.height * 2) < 2;
  const pixels = Math.abs(b.pixelWidth - b.width * b.ratio) <= 2 && Math.abs(b.pixelHeight - b.height * b.ratio) <= 2;
  check(inside && fills && shape && pixels,
        `${what}: the table fills the safe area's width or height at 2:3 with the device's pixels ` +
        `(${b.left.toFixed(1)},${b.top.toFixed(1)} ${b.width.toFixed(1)} x ${b.height.toFixed(1)}, ${b.pixelWidth} x ${b.pixelHeight} pixels)`);
}

async function click(page, point) {
  const [x, y] = await toPage(page, point);
  await page.mouse.move(x, y);
  await page.mouse.down();
  await sleep(40);
  await page.mouse.up();
}

async function picture(page, name) {
  const file = path.join(work, `${name}.png`);
  // The viewport as it is (a capture beyond it would resize the page, and so the canvas, which
  // clears it), cut to the canvas in device pixels.
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.left, r.top, r.width, r.height].map(v => Math.round(v * devicePixelRatio));
  });
  const whole = path.join(work, `${name}-page.png`);
  await page.screenshot({path: whole, captureBeyondViewport: false});
  execFileSync('convert', [whole, '-crop', `${box[2]}x${box[3]}+${box[0]}+${box[1]}`, '+repage', file]);
  return file;
}

// A file of the data folder as IndexedDB holds it (IDBFS: database "/data", store FILE_DATA), once
// every write so far has gone there.
async function stored(page, name) {
  await page.evaluate(() => Module.tavolin8Persist.settled());
  return page.evaluate(name => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get('/data/' + name);
      get.onerror = () => reject(get.error);
      get.onsuccess = () => resolve(get.result && get.result.contents ? new TextDecoder().decode(get.result.contents) : null);
    };
  }), name);
}

// When IndexedDB's copy of a file of the data folder was last written (its modification time).
async function storedTime(page, name) {
  await page.evaluate(() => Module.tavolin8Persist.settled());
  return page.evaluate(name => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get('/data/' + name);
      get.onerror = () => reject(get.error);
      get.onsuccess = () => resolve(get.result ? get.result.timestamp.getTime() : null);
    };
  }), name);
}

// The page's visibility as the browser reports it when the tab is switched away and back.
async function setHidden(page, hidden) {
  await page.evaluate(hidden => {
    Object.defineProperty(document, 'visibilityState', {value: hidden ? 'hidden' : 'visible', configurable: true});
    Object.defineProperty(document, 'hidden', {value: hidden, configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

function wonGame(settings) {
  return settings !== null && /<key>clearCntKey<\/key>\s*<integer>1<\/integer>/.test(settings);
}

const measured = {};
try {
  // --- the phone app: installed, offline, by touch -----------------------------------------------
  // The browser's own profile (installability is not checked in a private context). One visit with
  // the server up; from then on the server is down: the service worker's copy serves the app.
  {
    const context = browser.defaultBrowserContext();
    const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
    const openApp = async () => {
      const page = await openPage(context, phone);
      await page.evaluateOnNewDocument(installedApp);
      return [page, await page.createCDPSession()];
    };
    let [page, cdp] = await openApp();
    measured.phoneFirstVisitMs = await load(page, `${base}?deal-code=${dealCode}&lang=en`);
    const size = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height, c.getBoundingClientRect().width, c.getBoundingClientRect().height];
    });
    check(size[0] === 1170 && size[1] === 1755 && size[2] === 390 && size[3] === 585,
          `the phone's canvas is 390 x 585 CSS pixels drawn at 3x: ${size.join(' x ')}`);

    // Installable: the manifest and the service worker pass the browser's checks; the worker holds
    // every file of the site in the cache named after this build.
    await page.evaluate(() => navigator.serviceWorker.ready);
    const installability = await cdp.send('Page.getInstallabilityErrors');
    check(installability.installabilityErrors.length === 0,
          `the browser finds the app installable (${JSON.stringify(installability.installabilityErrors)})`);
    const manifest = await cdp.send('Page.getAppManifest');
    check(manifest.errors.length === 0 && /"display":\s*"standalone"/.test(manifest.data),
          `the manifest reads without an error (${JSON.stringify(manifest.errors)})`);
    const siteFiles = fs.readdirSync(args.site, {recursive: true})
        .filter(name => fs.statSync(path.join(args.site, name)).isFile() && name !== 'sw.js' && !path.basename(name).startsWith('.'))
        .map(name => name.split(path.sep).join('/')).sort();
    const cacheName = /const CACHE = '([^']+)'/.exec(fs.readFileSync(path.join(args.site, 'sw.js'), 'utf8'))[1];
    const cached = async page => page.evaluate(async () => {
      const names = await caches.keys();
      const found = {};
      for (const name of names) {
        const cache = await caches.open(name);
        found[name] = (await cache.keys()).map(r => new URL(r.url).pathname.slice(1)).sort();
      }
      return found;
    });
    let caches = await cached(page);
    check(JSON.stringify(caches) === JSON.stringify({[cacheName]: siteFiles}),
          `the service worker caches the site's ${siteFiles.length} files as ${cacheName} (${JSON.stringify(Object.keys(caches))})`);
    const audio = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none');
    const audioBefore = await audio();

    // Offline from here: the app starts from its cached copy.
    const port = server.port;
    await server.stop();
    server = null;
    measured.phoneCachedStartMs = await load(page, null, true);
    const offlineStarts = [measured.phoneCachedStartMs];
    for (let run = 1; run < (args.measure ? 5 : 1); ++run) offlineStarts.push(await load(page, null, true));
    measured.phoneCachedStartsMs = offlineStarts;
    check(await page.evaluate(() => !!navigator.serviceWorker.controller), 'with the server down, the service worker serves the app');
    let share = differing(await picture(page, 'phone-dealt'), path.join(work, 'native-dealt.png'));
    check(share < PHONE_TOLERANCE, `the phone's dealt table matches the native picture offline (${(share * 100).toFixed(2)} % differ)`);

    // The safe area: insets move the table, with its bars, inside; landscape keeps it whole.
    const notch = {top: 200, bottom: 100};
    await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: notch});
    await checkFits(page, notch, 'portrait with safe-area insets top 200 and bottom 100');
    share = differing(await picture(page, 'phone-insets'), path.join(work, 'native-dealt.png'));
    check(share < PHONE_TOLERANCE, `inside the insets the table is drawn whole (${(share * 100).toFixed(2)} % differ)`);
    await page.setViewport({...phone, width: 844, height: 390});
    const sideNotch = {left: 47, right: 47, bottom: 21};
    await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: sideNotch});
    await checkFits(page, sideNotch, 'landscape with safe-area insets left and right 47, bottom 21');
    share = differing(await picture(page, 'phone-landscape'), path.join(work, 'native-dealt.png'));
    check(share < PHONE_TOLERANCE, `turned to landscape the table is drawn whole (${(share * 100).toFixed(2)} % differ)`);
    // The drag threshold (70 points) holds in design points at this scale too (0.38 CSS pixels a
    // point): a card held 73 points away and brought back is a drop where it lay, no move. (Three
    // points to spare: the browser's touch positions are whole CSS pixels on some paths.)
    const held = clicks[1];
    const away = [...Array(10)].map((_, i) => [held[0], held[1] + 7.3 * (i + 1)]);
    await stroke(page, cdp, held, [...away, ...away.slice(0, -1).reverse(), held]);
    await settle(page, 300);
    share = differing(await picture(page, 'phone-landscape-dropped'), path.join(work, 'native-dealt.png'));
    // (The saved game is written from the first move on: none yet.)
    check(share < PHONE_TOLERANCE && (await stored(page, 'cards')) === null,
          `in landscape a card taken 73 points away and back goes back, no move (${(share * 100).toFixed(2)} % differ)`);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: {}});
    await page.setViewport(phone);
    await checkFits(page, {}, 'portrait again, no insets');

    // The recorded game by touch. Move 2 goes first as a drag 73 points away and back (no move), then
    // as a tap whose finger wanders 67 points (a tap, at 0.61 CSS pixels a point); move 4 has a second finger put down meanwhile
    // (only the first finger plays). After move 10 the renderer is killed (no page hide, no unload)
    // and the app opened again: it resumes where it was.
    let first = 0;
    for (let k = 0; k < clicks.length; ++k) {
      await settle(page, 150);
      if (k === 1) {
        const savedBefore = await stored(page, 'cards');
        const since = await page.evaluate(() => performance.now());
        await stroke(page, cdp, clicks[k], [...away, ...away.slice(0, -1).reverse(), held]);
        await settle(page, 300);
        const timing = await touchFrames(page, since);
        measured.touchFrameLogicMs = timing.logic;
        measured.touchToFrameMs = timing.latency;
        share = differing(await picture(page, 'phone-dropped'), path.join(work, 'native-one.png'));
        check(share < PHONE_TOLERANCE && savedBefore !== null && (await stored(page, 'cards')) === savedBefore,
              `a card taken 73 points away and back goes back, no move (${(share * 100).toFixed(2)} % differ)`);
        await stroke(page, cdp, clicks[k], [[held[0], held[1] + 40], [held[0], held[1] + 67], [held[0], held[1] + 30]]);
      } else {
        await tap(page, cdp, clicks[k], k === 3 ? [320, 160] : null);
      }
      if (k === 0) {
        await sleep(200);
        const audioAfter = await audio();
        check(audioAfter === 'running', `the sound runs from the first touch on (Web Audio ${audioBefore}, then ${audioAfter})`);
      }
      if (k + 1 === MID_GAME) {
        await settle(page);
        share = differing(await picture(page, 'phone-mid'), path.join(work, 'native-mid.png'));
        check(share < PHONE_TOLERANCE, `the phone's game after ${MID_GAME} touches (one a tap that wandered 67 points) matches the native picture (${(share * 100).toFixed(2)} % differ)`);
        await page.evaluate(() => Module.tavolin8Persist.settled());
        cdp.send('Page.crash').catch(() => {});  // answered by no one: the renderer is gone
        await sleep(500);
        await page.close().catch(() => {});
        [page, cdp] = await openApp();
        await load(page, `${base}?lang=en`);
        share = differing(await picture(page, 'phone-reopened'), path.join(work, 'native-mid.png'));
        check(share < PHONE_TOLERANCE, `the app killed and opened again offline resumes the game (${(share * 100).toFixed(2)} % differ)`);

        // The back gesture of the installed app: it closes the open dialog, and the table stays.
        await tap(page, cdp, [64, 39]);  // the settings
        await settle(page, 300);
        const savedAt = await storedTime(page, 'cards');
        await back(page, cdp);
        await settle(page, 300);
        share = differing(await picture(page, 'phone-back-closed'), path.join(work, 'native-mid.png'));
        const ended = () => page.evaluate(() => !document.getElementById('message-button').hidden);
        check(share < PHONE_TOLERANCE && !(await ended()), `the back gesture closes the open dialog (${(share * 100).toFixed(2)} % differ)`);
        await sleep(200);
        check(await page.evaluate(() => history.state && history.state.tavolin8 === 'back'), 'the back gesture is ready again');
        // On the table it saves the game and ends it; the next gesture is the browser's (leaves).
        await back(page, cdp);
        check(await ended(), 'the back gesture on the table ends the game, and the page says it is saved');
        check((await storedTime(page, 'cards')) > savedAt, 'the back gesture on the table saved the game');
        check(await page.evaluate(() => history.state === null), 'after the game ended the back gesture is the browser\'s');
        // Play (a reload) resumes it.
        const [button] = await page.$$('#message-button');
        await Promise.all([page.waitForNavigation({waitUntil: 'load'}), button.tap()]);
        await page.waitForFunction(() => window.Module && Module.firstFrameTime, {timeout: 30000});
        await settle(page);
        share = differing(await picture(page, 'phone-played-on'), path.join(work, 'native-mid.png'));
        check(share < PHONE_TOLERANCE, `Play after the back gesture resumes the game (${(share * 100).toFixed(2)} % differ)`);
      }
    }
    await sleep(500);
    // The clear display: cards fly for a few seconds. Count the frames.
    const before = await page.evaluate(() => [Module._felt_web_frames_drawn(), performance.now()]);
    await sleep(2000);
    const after = await page.evaluate(() => [Module._felt_web_frames_drawn(), performance.now()]);
    measured.clearDisplayFps = (after[0] - before[0]) / ((after[1] - before[1]) / 1000);
    check(wonGame(await stored(page, 'settings.plist')), 'the game won by touch offline is counted in IndexedDB');
    check(await stored(page, 'cards') === null, 'the won game is no longer saved');

    // A new build on the server: the open app goes on with its own files; the new service worker
    // caches the new build apart and takes over once no page of the old one is open; the old cache
    // goes. The new build here is this one with another page.
    const next = path.join(work, 'site-next');
    fs.cpSync(args.site, next, {recursive: true});
    fs.appendFileSync(path.join(next, 'index.html'), '<!-- the next build -->\n');
    execFileSync('python3', [path.join(path.dirname(args.server), 'service_worker.py'),
                             path.join(path.dirname(args.server), 'page', 'sw.js.in'), next]);
    const nextCache = /const CACHE = '([^']+)'/.exec(fs.readFileSync(path.join(next, 'sw.js'), 'utf8'))[1];
    server = await serve(next, port);
    const page2 = await openPage(context, phone);
    await load(page2, `${base}?lang=en`);
    const pageOf = page => page.evaluate(async () => (await (await fetch('index.html')).text()).includes('the next build'));
    check(!(await pageOf(page2)), 'a page opened while the new build installs is the old build');
    // How the new worker's install ends: 'installed' (waiting for the old pages to close) or 'redundant'.
    // (A navigation may have started it already: the browser looks for a new worker then too.)
    const update = page => page.evaluate(() => navigator.serviceWorker.getRegistration().then(r => new Promise(resolve => {
      const watch = worker => {
        const ended = () => worker.state === 'installed' || worker.state === 'redundant';
        if (ended()) return resolve(worker.state);
        worker.addEventListener('statechange', () => { if (ended()) resolve(worker.state); });
      };
      setTimeout(() => resolve('no answer in 60 s'), 60000);
      if (r.installing) return watch(r.installing);
      if (r.waiting) return resolve('installed');
      r.addEventListener('updatefound', () => watch(r.installing), {once: true});
      r.update();
    })));
    // First a deployment caught half way: one file is not yet the new build's. The install fails and
    // nothing of the new build is kept.
    const privacy = path.join(next, 'privacy.html');
    const privacyBytes = fs.readFileSync(privacy);
    fs.appendFileSync(privacy, '<!-- another build -->\n');
    const halfDone = await update(page2);
    caches = await cached(page2);
    check(halfDone === 'redundant' && JSON.stringify(Object.keys(caches)) === JSON.stringify([cacheName]),
          `a new build with a file of another build is not installed (${halfDone}, ${JSON.stringify(Object.keys(caches))})`);
    await sleep(1100);  // the server's Last-Modified counts whole seconds: the put-right file is newer
    fs.writeFileSync(privacy, privacyBytes);
    const whole = await update(page2);
    check(whole === 'installed', `the whole new build installs (${whole})`);
    caches = await cached(page2);
    check(JSON.stringify(caches[nextCache]) === JSON.stringify(siteFiles) && cacheName in caches && !(await pageOf(page2)),
          'the new build is cached apart while the old one serves its pages');
    // Hidden while another page of the old build is open: the new build still waits.
    await setHidden(page2, true);
    await sleep(1000);
    await setHidden(page2, false);
    check(!(await pageOf(page2)) && cacheName in (await cached(page2)), 'a page hidden while another is open keeps the old build');
    await page.close();
    await page2.close();
    const page3 = await openPage(context, phone);
    await page3.goto(`${base}?lang=en`, {waitUntil: 'load'});
    await page3.waitForFunction(() => navigator.serviceWorker.controller &&
                                      navigator.serviceWorker.controller.scriptURL.endsWith('sw.js'), {timeout: 30000});
    if (!(await pageOf(page3))) await load(page3, null, true);
    caches = await cached(page3);
    check(await pageOf(page3) && JSON.stringify(Object.keys(caches)) === JSON.stringify([nextCache]),
          `with the old pages closed the new build serves the app and the old cache is gone (${JSON.stringify(Object.keys(caches))})`);
    // The app kept open in the background (one page): hidden, it takes the next build at once and
    // starts again on it, resuming its game.
    const third = path.join(work, 'site-third');
    fs.cpSync(next, third, {recursive: true});
    fs.appendFileSync(path.join(third, 'index.html'), '<!-- the third build -->\n');
    execFileSync('python3', [path.join(path.dirname(args.server), 'service_worker.py'),
                             path.join(path.dirname(args.server), 'page', 'sw.js.in'), third]);
    const thirdCache = /const CACHE = '([^']+)'/.exec(fs.readFileSync(path.join(third, 'sw.js'), 'utf8'))[1];
    await server.stop();
    server = await serve(third, port);
    // The winnable deal, one move into it (the address's deal code dropped: a start with one deals it
    // afresh).
    await load(page3, `${base}?deal-code=${dealCode}&lang=en`);
    await page3.evaluate(() => history.replaceState(null, '', '?lang=en'));
    await tap(page3, await page3.createCDPSession(), clicks[0]);  // a move: the game to resume
    await settle(page3);
    check(await update(page3) === 'installed', 'the third build installs beside the open app');
    await Promise.all([page3.waitForNavigation({waitUntil: 'load', timeout: 30000}), setHidden(page3, true)]);
    await page3.waitForFunction(() => window.Module && Module.firstFrameTime, {timeout: 30000});
    await settle(page3);
    caches = await cached(page3);
    const isThird = await page3.evaluate(async () => (await (await fetch('index.html')).text()).includes('the third build'));
    const restarted = await picture(page3, 'phone-third-build');
    share = differing(restarted, path.join(work, 'native-one.png'));
    // (One card away from the dealt table: nearer the picture after the move than the dealt one.)
    const dealtShare = differing(restarted, path.join(work, 'native-dealt.png'));
    check(isThird && JSON.stringify(Object.keys(caches)) === JSON.stringify([thirdCache]) && share < PHONE_TOLERANCE && share < dealtShare,
          `the app hidden alone takes the new build, starts again on it and resumes its game (${JSON.stringify(Object.keys(caches))}, ${(share * 100).toFixed(2)} % differ)`);
    await page3.close();
    await server.stop();
    server = await serve(args.site, port);
  }

  // --- the desktop, by mouse, with a reload in the middle -----------------------------------------
  {
    const context = await browser.createBrowserContext();
    const page = await openPage(context, {width: 640, height: 960, deviceScaleFactor: 1});
    measured.desktopFirstVisitMs = await load(page, `${base}?deal-code=${dealCode}&lang=en`);
    for (let k = 0; k < MID_GAME; ++k) {
      await settle(page, 150);
      await click(page, clicks[k]);
    }
    await settle(page);
    let share = differing(await picture(page, 'desktop-mid'), path.join(work, 'native-mid.png'));
    check(share < DESKTOP_TOLERANCE, `the desktop game after ${MID_GAME} clicks matches the native picture (${(share * 100).toFixed(2)} % differ)`);
    check((await stored(page, 'cards')) !== null, 'the game in the middle is saved in IndexedDB');
    // The page hidden (another tab): the background hook saves the game again; shown, it goes on.
    const savedAt = await storedTime(page, 'cards');
    await sleep(20);
    await setHidden(page, true);
    check((await storedTime(page, 'cards')) > savedAt, 'hiding the page saves the game into IndexedDB');
    await setHidden(page, false);
    await settle(page);
    // The page again, without the deal in its address: the launch resumes the saved game.
    await page.goto('about:blank');
    measured.desktopRepeatVisitMs = await load(page, `${base}?lang=en`);
    share = differing(await picture(page, 'desktop-resumed'), path.join(work, 'native-mid.png'));
    check(share < DESKTOP_TOLERANCE, `after the reload the game resumes where it was (${(share * 100).toFixed(2)} % differ)`);
    // The keyboard: U takes the last move back, and the click plays it again.
    await page.keyboard.press('u');
    await settle(page);
    share = differing(await picture(page, 'desktop-undone'), path.join(work, 'native-undone.png'));
    check(share < DESKTOP_TOLERANCE, `the U key takes the last move back (${(share * 100).toFixed(2)} % differ)`);
    for (let k = MID_GAME - 1; k < clicks.length; ++k) {
      await settle(page, 150);
      await click(page, clicks[k]);
    }
    await sleep(1500);
    check(wonGame(await stored(page, 'settings.plist')), 'the resumed game is won by mouse and counted in IndexedDB');
    await context.close();
  }

  // --- the host's choosers in browser form, on a phone by touch --------------------------------------
  {
    const context = await browser.createBrowserContext();
    const page = await openPage(context, {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
    const cdp = await page.createCDPSession();
    await load(page, `${base}?deal-code=${dealCode}&lang=en`);
    await tap(page, cdp, [192, 39]);  // the themes dialog
    await settle(page, 300);
    // The card back's photo item: the file input (a phone offers its camera and its gallery), whose
    // file goes through the photo preparation.
    const photo = path.join(work, 'photo.jpg');
    execFileSync('convert', ['-size', '1200x900', 'gradient:#c04020-#2040c0', photo]);
    const [chooser] = await Promise.all([page.waitForFileChooser({timeout: 10000}), tap(page, cdp, THEMES_CARD_PHOTO)]);
    check(await page.evaluate(() => document.getElementById('photo-chooser').accept) === 'image/*',
          'the photo chooser takes images');
    await chooser.accept([photo]);
    await sleep(500);
    await settle(page, 300);
    const card = await stored(page, 'picked_card.png');
    check(card !== null && card.startsWith('\ufffdPNG'), 'a picked photo is prepared into the data folder as the card back');
    check(/card_img_key/.test(await stored(page, 'settings.plist') || ''), 'the prepared card back is chosen');
    // The card back's colour item: the colour input, starting at the card's colour.
    await tap(page, cdp, THEMES_CARD_COLOUR);
    await sleep(300);
    const started = await page.evaluate(() => document.getElementById('colour-chooser').value);
    await page.evaluate(() => {
      const input = document.getElementById('colour-chooser');
      input.value = '#2c07ff';
      input.dispatchEvent(new Event('change'));
    });
    await settle(page, 300);
    const settings = await stored(page, 'settings.plist') || '';
    check(/<key>c_c_r_key<\/key>\s*<integer>44<\/integer>/.test(settings) && /<key>c_c_b_key<\/key>\s*<integer>255<\/integer>/.test(settings),
          `a colour chosen in the colour input (from ${started}) reaches the game`);
    // Escape closes what is open (the colour chooser, which has the focus, then the dialog) and on the
    // table does nothing, as on the desktop: a page's Escape never ends the game.
    const ended = () => page.evaluate(() => !document.getElementById('message-button').hidden);
    for (let press = 0; press < 4; ++press) {
      await page.keyboard.press('Escape');
      await sleep(300);
      await settle(page, 300);
    }
    check(!(await ended()), 'Escape closes the dialogs and leaves the game running');
    await context.close();
  }
} catch (error) {
  failures.push(String(error && error.stack || error));
  console.log(error);
} finally {
  await browser.close();
  if (server) await server.stop();
}

console.log('measured:', JSON.stringify(measured));
if (args.measure) fs.writeFileSync(args.measure, JSON.stringify(measured, null, 2) + '\n');
if (failures.length === 0) fs.rmSync(work, {recursive: true, force: true});
console.log(failures.length === 0 ? 'browser test passed' : `browser test: ${failures.length} failure(s)`);
process.exit(failures.length === 0 ? 0 : 1);
