// The web build's frame rate in headless chromium (WebGL 2 on its software renderer), scene by
// scene: one page load at display row 0 without anti-aliasing (as render-frames draws), then for
// each scene window an exact seek to its middle and a few seconds played, counting the frames
// drawn. Also the start-up (page ready, Go to the first frame), what the page downloads, and
// screenshots of the launch page and of the playing page. scripts/web-bench.sh runs it beside the
// desktop's render-frames --bench on the same machine.
//
//   node web_bench.mjs --source DIR --web build/web [--seconds 3] [--shots DIR]
import fs from "node:fs";
import path from "node:path";
import * as h from "./harness.mjs";

const args = { seconds: "3" };
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
for (const name of ["source", "web"]) {
  if (!args[name]) { console.error(`web_bench: --${name} is needed`); process.exit(2); }
}
const seconds = Number(args.seconds);
const windows = [["tree", 0, 34622], ["tunnel", 34623, 56500], ["octopus", 56501, 77700], ["tetras", 77701, 101000],
                 ["medusas", 101001, 125000], ["kernel", 125001, 148000], ["credits", 148001, 180000]];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const puppeteer = h.loadPuppeteer(path.resolve(args.source));
const browser = await h.launch(puppeteer);
const server = await h.serve(path.resolve(args.web));
try {
  const first = Math.round((windows[0][1] + windows[0][2]) / 2);
  const { page } = await h.openPage(browser, `${server.url}?t=${first}&mode=0`);
  await h.waitForState(page, ["ready", "failed"], 120000);
  if (args.shots) await page.screenshot({ path: path.join(args.shots, "web-page.png") });
  await page.select("#fsaa", "3");
  await page.click("#go");
  await h.waitForState(page, ["playing", "failed", "ended"], 120000);
  const m = await page.evaluate(() => ({ ready: window.morvane.readyMs, first: window.morvane.firstFrameMs,
                                               bytes: window.morvane.bytes, steps: window.morvane.startupSteps() }));
  const code = ["index.html", "page.js", "page.css", "music_decoder.js", "mpg123-decoder.min.js", "morvane.js", "morvane.wasm", "dialog_picture.png", "files.json"]
    .reduce((sum, f) => sum + fs.statSync(path.join(args.web, f)).size, 0);
  console.log(`web: page and code ${(code / 1000).toFixed(0)} kB (morvane.wasm ${(fs.statSync(path.join(args.web, "morvane.wasm")).size / 1000).toFixed(0)} kB), ` +
    `data ${(m.bytes / 1e6).toFixed(2)} MB; page ready (files fetched, music decoded) ${Math.round(m.ready)} ms after the load began; Go to the first frame ${Math.round(m.first)} ms`);
  console.log(`web: start-up steps (ms since the page began to load): ${m.steps}`);
  for (const [name, start, end] of windows) {
    await page.evaluate((at) => window.morvane.seek(at), Math.round((start + end) / 2));
    await sleep(500);  // the seek's own frame and the first ones after it are not counted
    const a = await page.evaluate(() => ({ frames: window.morvane.framesDrawn(), at: performance.now(), clock: window.morvane.probe().position }));
    await sleep(seconds * 1000);
    const b = await page.evaluate(() => ({ frames: window.morvane.framesDrawn(), at: performance.now(), clock: window.morvane.probe().position }));
    const fps = (b.frames - a.frames) / ((b.at - a.at) / 1000);
    console.log(`web: ${name.padEnd(8)} ${fps.toFixed(1).padStart(5)} frames/s (${b.frames - a.frames} frames over ${((b.at - a.at) / 1000).toFixed(2)} s, ` +
      `clock ${a.clock} to ${b.clock} ms)`);
  }
  if (args.shots) await page.screenshot({ path: path.join(args.shots, "web-playing.png") });
  await page.close();
} finally {
  await server.close();
  await browser.close();
}
