// Pictures of the page as a viewer meets it, at a desktop's size (1280 x 720) and a phone's
// (390 x 844, by touch), to look at: the panel while loading (the network slowed so that the
// progress bar is caught past a third), the panel with a damaged config.dat and music.mp3 and its
// details open, and the playing page (the jellyfish) with its control bar shown. Run by hand after scripts/web.sh --build-only:
//
//   node tests/web/web_shots.mjs --source . --web build/web --out build/web-shots
//
// Writes OUT/{desktop,phone}-{loading,damaged,playing}.png.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import * as h from "./harness.mjs";

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
for (const name of ["source", "web", "out"]) {
  if (!args[name]) { console.error(`web_shots: --${name} is needed`); process.exit(2); }
  args[name] = path.resolve(args[name]);
}
fs.mkdirSync(args.out, { recursive: true });

const kSizes = {
  desktop: { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false, touch: false },
  phone: { width: 390, height: 844, deviceScaleFactor: 1, mobile: true, touch: true },
};

// A damaged copy of the build: config.dat cut in half, music.mp3 of random bytes.
const damaged = fs.mkdtempSync(path.join(os.tmpdir(), "web-shots-"));
fs.cpSync(args.web, damaged, { recursive: true });
const config = path.join(damaged, "config.dat");
fs.writeFileSync(config, fs.readFileSync(config).subarray(0, Math.floor(fs.statSync(config).size / 2)));
const music = path.join(damaged, "data", "music.mp3");
const noise = Buffer.alloc(fs.statSync(music).size);
let seed = 7;
for (let i = 0; i < noise.length; ++i) { seed = (seed * 1103515245 + 12345) >>> 0; noise[i] = seed >>> 24; }
fs.writeFileSync(music, noise);

const puppeteer = h.loadPuppeteer(args.source);
const browser = await h.launch(puppeteer);
const server = await h.serve(args.web);
const badServer = await h.serve(damaged);

async function open(size, url, before = null) {
  const page = await browser.newPage();
  const s = kSizes[size];
  await page.setViewport({ width: s.width, height: s.height, deviceScaleFactor: s.deviceScaleFactor, isMobile: s.mobile, hasTouch: s.touch });
  if (before) await before(await page.createCDPSession());
  await page.goto(url, { waitUntil: "domcontentloaded" });
  return page;
}

const shot = async (page, name) => {
  const file = path.join(args.out, name + ".png");
  await page.screenshot({ path: file });
  console.log(`web_shots: ${file}`);
};

try {
  for (const size of Object.keys(kSizes)) {
    // loading: about 1.5 MB a second, caught past a third of the bytes
    let page = await open(size, server.url, (cdp) => cdp.send("Network.emulateNetworkConditions",
      { offline: false, latency: 20, downloadThroughput: 1.5e6, uploadThroughput: 1e6 }));
    await page.waitForFunction(() => window.morvane.progress && window.morvane.progress.loaded > 0.35 * window.morvane.progress.total,
      { timeout: 60000, polling: 50 });
    await shot(page, `${size}-loading`);
    await page.close();

    page = await open(size, badServer.url);
    await h.waitForState(page, ["ready", "failed"], 120000);
    await page.click("#details summary");
    await shot(page, `${size}-damaged`);
    await page.close();

    // playing (a paused canvas is not drawn again, and the screenshot would find it empty)
    page = await open(size, `${server.url}?t=101001`);
    await h.waitForState(page, ["ready", "failed"], 120000);
    await page.click("#go");
    await h.waitForState(page, ["playing", "failed", "ended"], 120000);
    await page.evaluate(() => window.morvane.readCanvas());  // a frame drawn
    const r = await page.evaluate(() => { const b = document.getElementById("canvas").getBoundingClientRect(); return [b.x + b.width / 2, b.y + b.height / 2]; });
    if (kSizes[size].touch) await page.touchscreen.tap(r[0], r[1]);
    else { await page.mouse.move(r[0], r[1]); await page.mouse.move(r[0] + 5, r[1] + 5); }
    await new Promise((done) => setTimeout(done, 300));
    await shot(page, `${size}-playing`);
    await page.close();
  }
} finally {
  await server.close();
  await badServer.close();
  await browser.close();
  fs.rmSync(damaged, { recursive: true, force: true });
}
