// The whole demo in the page, as a viewer sees it: the page loaded from the start, Go clicked,
// the three minutes played with the music through Web Audio until the demo ends and the page shows
// its form again. Checked along the way: the clock keeps the audio context's time from start to
// end, the picture changes as the scenes do, the console has no error. A picture of the page is
// kept every 30 s of the play (build/test-artifacts/web-play-<s>.png).
// Three minutes and more: run on demand (ctest -L long), not in every test run.
//
//   node tests/web/web_whole_play.mjs --source DIR --web build/web --out DIR
import fs from "node:fs";
import path from "node:path";
import * as h from "./harness.mjs";

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
for (const name of ["source", "web", "out"]) {
  if (!args[name]) { console.error(`web_whole_play: --${name} is needed`); process.exit(2); }
  args[name] = path.resolve(args[name]);
}
if (!fs.existsSync(path.join(args.web, "morvane.wasm"))) {
  console.error(`web_whole_play: ${args.web} holds no web build: run bash scripts/web.sh --build-only`);
  process.exit(1);
}
fs.mkdirSync(args.out, { recursive: true });

let failures = 0;
function check(ok, what, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? `: ${detail}` : ""}`);
  if (!ok) failures += 1;
}

const puppeteer = h.loadPuppeteer(args.source);
const server = await h.serve(args.web);
const browser = await h.launch(puppeteer);
try {
  const { page, consoleLines } = await h.openPage(browser, `${server.url}?mode=0`);
  check(await h.waitForState(page, ["ready", "failed"], 120000) === "ready", "the page loads the release's files");
  // animation frames counted from the page itself: the demo draws one in each
  await page.evaluate(() => {
    window.framesSeen = 0;
    const count = () => { window.framesSeen += 1; requestAnimationFrame(count); };
    requestAnimationFrame(count);
  });
  await page.click("#go");
  check(await h.waitForState(page, ["playing", "failed", "ended"], 60000) === "playing", "Go starts the demo");

  const samples = [];  // { position, contextTime, frames }
  const pictures = new Set();
  let nextPicture = 0;
  for (;;) {
    const state = await page.evaluate(() => window.morvane.state);
    if (state !== "playing") break;
    const probe = await page.evaluate(() => ({ ...window.morvane.probe(), frames: window.framesSeen }));
    samples.push(probe);
    if (probe.position >= nextPicture) {
      // the page as the viewer sees it (the canvas may not be laid out yet in the first frames)
      const shot = await page.screenshot({ encoding: "base64" });
      pictures.add(shot);
      fs.writeFileSync(path.join(args.out, `web-play-${Math.round(nextPicture / 1000)}.png`), Buffer.from(shot, "base64"));
      nextPicture += 30000;
    }
    if (samples.length > 2400) break;  // 4 min of probes: the demo did not end
    await new Promise((r) => setTimeout(r, 100));
  }

  const ended = await page.evaluate(() => ({ state: window.morvane.state, why: window.morvane.ended }));
  check(ended.state === "ended" && ended.why === "end", "the demo plays to its end and the page comes back", JSON.stringify(ended));
  const first = samples[0], last = samples[samples.length - 1];
  check(samples.every((s) => s.output === "webaudio"), "the music plays through Web Audio all along", first && first.output);
  check(last.position >= 179000, "the clock reached the demo's end", `${last.position} ms`);
  // the clock is the music's play position: over the whole play it moves with the context's time
  const clockRun = last.position - first.position, audioRun = (last.contextTime - first.contextTime) * 1000;
  check(Math.abs(clockRun - audioRun) <= 100, "the clock kept the audio context's time over the play",
    `${clockRun} ms of clock over ${audioRun.toFixed(0)} ms of context time`);
  let backwards = 0;
  for (let i = 1; i < samples.length; ++i) if (samples[i].position < samples[i - 1].position) backwards += 1;
  check(backwards === 0, "the clock never went back", `${backwards} times`);
  check(pictures.size >= 6, "the picture changed along the play", `${pictures.size} different pictures of 7`);
  const frames = last.frames - first.frames;
  console.log(`frames: ${frames} over ${(clockRun / 1000).toFixed(1)} s of play, ${(frames * 1000 / clockRun).toFixed(2)} a second`);
  const errors = consoleLines.filter((l) => l.type === "error" || l.type === "pageerror");
  check(errors.length === 0, "the console has no error", errors.slice(0, 3).map((l) => l.text).join(" | "));
} finally {
  await browser.close();
  await server.close();
}
console.log(failures ? `web_whole_play: ${failures} checks failed` : "web_whole_play: every check holds");
process.exit(failures ? 1 : 0);
