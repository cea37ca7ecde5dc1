// The browser build's figures (docs/quality.md): what a first visit downloads, the first frame in
// headless Chromium on a first and a repeat visit, and the frames a second while cards fly.
//  - download: every file of the site the page loads (page, program, WebAssembly, assets), as gzip
//    (level 6, what web/serve.py sends) and as brotli (level 11, what a static host may send).
//  - first frame: performance.now() at the first frame drawn (Module.firstFrameTime, from the start of
//    the navigation), a fresh browser context each first visit (nothing cached), then the same page
//    opened again in that context (the HTTP cache revalidated: 304s). The median of RUNS of each.
//  - frames a second: the recorded winning game is played by mouse to the clear display (52 cards
//    thrown by the physics) and the frames drawn over 3 s are counted; the browser draws at most one
//    a display refresh (60 Hz here).
// Each in a desktop viewport (640 x 960, pixel ratio 1) and a phone one (390 x 844, pixel ratio 3).
// WebGL runs on the CPU here (SwiftShader: this machine has no GPU).
//
// Usage (puppeteer-core from the web tests' install, tests/web/CMakeLists.txt):
//   node build-web/tests/web/npm/web_page.mjs --site build-web/site --server web/serve.py
//        --deal-code CODE --game tests/data/mouse-game.script [--runs 5] [--chromium PATH]
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, word, i, all) => {
  if (word.startsWith('--')) pairs.push([word.slice(2), all[i + 1]]);
  return pairs;
}, []));
const runs = Number(args.runs || 5);
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// --- download ------------------------------------------------------------------------------------------
const loaded = ['index.html', 'tavolin8.js', 'tavolin8.wasm', 'tavolin8.data'];
let raw = 0, gzip = 0, brotli = 0;
for (const name of loaded) {
  const bytes = fs.readFileSync(path.join(args.site, name));
  raw += bytes.length;
  gzip += zlib.gzipSync(bytes, {level: 6}).length;
  brotli += zlib.brotliCompressSync(bytes, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11}}).length;
  console.log(`${name}: ${bytes.length} bytes`);
}
const mb = n => (n / 1e6).toFixed(2) + ' MB';
console.log(`download: ${mb(raw)} as files, ${mb(gzip)} gzip, ${mb(brotli)} brotli`);

// --- the page ------------------------------------------------------------------------------------------
const clicks = fs.readFileSync(args.game, 'utf8').split('\n').map(line => line.trim().split(/\s+/))
  .filter(words => words[0] === 'down').map(words => [Number(words[1]), Number(words[2])]);
const server = spawn('python3', [args.server, '--port', '0', '--quiet', args.site], {stdio: ['ignore', 'pipe', 'inherit']});
const base = await new Promise(resolve => server.stdout.once('data', chunk => resolve(String(chunk).trim())));
const browser = await puppeteer.launch({executablePath: args.chromium || '/usr/bin/chromium', headless: true,
                                        args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader']});
const address = `${base}?deal-code=${args['deal-code']}&lang=en`;

async function firstFrame(page) {
  await page.goto(address, {waitUntil: 'load'});
  await page.waitForFunction(() => window.Module && Module.firstFrameTime, {timeout: 30000, polling: 10});
  return page.evaluate(() => Module.firstFrameTime);
}

async function idle(page, quietMs) {
  let since = null;
  for (const deadline = Date.now() + 30000; Date.now() < deadline; await sleep(30)) {
    if (await page.evaluate(() => Module._tavolin8_web_idle())) {
      since ??= Date.now();
      if (Date.now() - since >= quietMs) return;
    } else {
      since = null;
    }
  }
  throw new Error('the game never came to rest');
}

const results = {};
for (const [name, viewport] of [['desktop', {width: 640, height: 960, deviceScaleFactor: 1}],
                                ['phone', {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: false}]]) {
  const first = [], repeat = [];
  for (let run = 0; run < runs; ++run) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(viewport);
    first.push(await firstFrame(page));
    await page.goto('about:blank');
    repeat.push(await firstFrame(page));
    await context.close();
  }
  // Cards flying: the game won by mouse, then the clear display counted.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  await firstFrame(page);
  for (const [x, y] of clicks) {
    await idle(page, 100);
    const box = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    });
    await page.mouse.click(box[0] + x / 640 * box[2], box[1] + (960 - y) / 960 * box[3]);
  }
  await sleep(300);
  const before = await page.evaluate(() => [Module._felt_web_frames_drawn(), performance.now()]);
  await sleep(3000);
  const after = await page.evaluate(() => [Module._felt_web_frames_drawn(), performance.now()]);
  await context.close();
  results[name] = {
    firstVisitMs: Math.round(median(first)), repeatVisitMs: Math.round(median(repeat)),
    firstVisitRuns: first.map(Math.round), repeatVisitRuns: repeat.map(Math.round),
    clearDisplayFps: Number(((after[0] - before[0]) / ((after[1] - before[1]) / 1000)).toFixed(1)),
  };
  console.log(`${name}: first frame ${results[name].firstVisitMs} ms first visit (median of ${runs}: ` +
              `${first.map(Math.round).join(', ')}), ${results[name].repeatVisitMs} ms repeat ` +
              `(${repeat.map(Math.round).join(', ')}); clear display ${results[name].clearDisplayFps} frames/s`);
}
await browser.close();
server.kill();
console.log(JSON.stringify({download: {raw, gzip, brotli}, ...results}));
