// The browser build in a real browser: Debian's chromium, headless, driven by puppeteer-core, loading
// the page from the local static server (web/serve.py).
//  - A phone (390 x 844 CSS pixels, pixel ratio 3, touch): the recorded winning game of tests/data
//    (mouse-game.script, 46 clicks in design points) is played with touch events, one of them with a
//    second finger put down and lifted during it (the engine follows the first finger only). The
//    pictures of the dealt table and of the game after 10 moves must match the native headless ones,
//    and the win must reach IndexedDB (the counters and best time in the data folder).
//    Web Audio must run from the first touch on.
//  - A desktop window (640 x 960, pixel ratio 1, mouse): the same game by mouse clicks; after 10 moves
//    the page is reloaded (without the deal in its address): the game resumes where it was (the same
//    picture); hiding the page saves the game again; the U key takes the last move back (the picture of 9 moves), and the game is won from
//    there.
//  - The themes dialog's card-back photo and colour: the file input's photo is prepared into the data
//    folder and chosen, the colour input's colour reaches the game; then Escape closes the dialog and
//    on the table saves and ends the game, which the page says.
//  - With --measure FILE: the first frame's time on a first and a repeat visit, and the frames a second
//    while the clear display's cards fly, written as JSON.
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
const server = spawn('python3', [args.server, '--port', '0', '--quiet', args.site], {stdio: ['ignore', 'pipe', 'inherit']});
const base = await new Promise((resolve, reject) => {
  server.stdout.once('data', chunk => resolve(String(chunk).trim()));
  server.once('exit', code => reject(new Error(`the server ended (${code})`)));
});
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
  // --- the phone, by touch ---------------------------------------------------------------------------
  {
    const context = await browser.createBrowserContext();
    const page = await openPage(context, {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    const cdp = await page.createCDPSession();
    measured.phoneFirstVisitMs = await load(page, `${base}?deal-code=${dealCode}&lang=en`);
    const size = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height, c.getBoundingClientRect().width, c.getBoundingClientRect().height];
    });
    check(size[0] === 1170 && size[1] === 1755 && size[2] === 390 && size[3] === 585,
          `the phone's canvas is 390 x 585 CSS pixels drawn at 3x: ${size.join(' x ')}`);
    const audio = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none');
    const audioBefore = await audio();
    let share = differing(await picture(page, 'phone-dealt'), path.join(work, 'native-dealt.png'));
    check(share < PHONE_TOLERANCE, `the phone's dealt table matches the native picture (${(share * 100).toFixed(2)} % differ)`);
    for (let k = 0; k < clicks.length; ++k) {
      await settle(page, 150);
      // One move with a second finger on the draw button meanwhile: only the first finger plays.
      await tap(page, cdp, clicks[k], k === 3 ? [320, 160] : null);
      if (k === 0) {
        await sleep(200);
        const audioAfter = await audio();
        check(audioAfter === 'running', `the sound runs from the first touch on (Web Audio ${audioBefore}, then ${audioAfter})`);
      }
      if (k + 1 === MID_GAME) {
        await settle(page);
        share = differing(await picture(page, 'phone-mid'), path.join(work, 'native-mid.png'));
        check(share < PHONE_TOLERANCE, `the phone's game after ${MID_GAME} touches matches the native picture (${(share * 100).toFixed(2)} % differ)`);
      }
    }
    await sleep(500);
    // The clear display: cards fly for a few seconds. Count the frames.
    const before = await page.evaluate(() => [Module._felt_web_frames_drawn(), performance.now()]);
    await sleep(2000);
    const after = await page.evaluate(() => [Module._felt_web_frames_drawn(), performance.now()]);
    measured.clearDisplayFps = (after[0] - before[0]) / ((after[1] - before[1]) / 1000);
    check(wonGame(await stored(page, 'settings.plist')), 'the game won by touch is counted in IndexedDB');
    check(await stored(page, 'cards') === null, 'the won game is no longer saved');
    await context.close();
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

  // --- the host's choosers in browser form -----------------------------------------------------------
  {
    const context = await browser.createBrowserContext();
    const page = await openPage(context, {width: 640, height: 960, deviceScaleFactor: 1});
    await load(page, `${base}?deal-code=${dealCode}&lang=en`);
    await page.keyboard.press('t');  // the themes dialog
    await settle(page, 300);
    // The card back's photo item: the file input, whose file goes through the photo preparation.
    const photo = path.join(work, 'photo.jpg');
    execFileSync('convert', ['-size', '1200x900', 'gradient:#c04020-#2040c0', photo]);
    const [chooser] = await Promise.all([page.waitForFileChooser({timeout: 10000}), click(page, THEMES_CARD_PHOTO)]);
    check(await page.evaluate(() => document.getElementById('photo-chooser').accept) === 'image/*',
          'the photo chooser takes images');
    await chooser.accept([photo]);
    await sleep(500);
    await settle(page, 300);
    const card = await stored(page, 'picked_card.png');
    check(card !== null && card.startsWith('\ufffdPNG'), 'a picked photo is prepared into the data folder as the card back');
    check(/card_img_key/.test(await stored(page, 'settings.plist') || ''), 'the prepared card back is chosen');
    // The card back's colour item: the colour input, starting at the card's colour.
    await click(page, THEMES_CARD_COLOUR);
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
  server.kill();
}

console.log('measured:', JSON.stringify(measured));
if (args.measure) fs.writeFileSync(args.measure, JSON.stringify(measured, null, 2) + '\n');
if (failures.length === 0) fs.rmSync(work, {recursive: true, force: true});
console.log(failures.length === 0 ? 'browser test passed' : `browser test: ${failures.length} failure(s)`);
process.exit(failures.length === 0 ? 0 : 1);
