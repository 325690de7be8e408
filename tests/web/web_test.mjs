// The web build in headless chromium against what the desktop gives, and as a viewer uses it:
//  - the test server serves its folder by whole path components (..%2f is refused);
//  - loading: the progress bar counts every file's bytes to the whole, and no task on the page's
//    thread takes over 200 ms until the page is ready (PerformanceObserver, long tasks);
//  - played from a moment: the clock runs with the audio context's time, the spectrum at a clock is
//    the desktop's for that clock, the spectrum the scenes read is the desktop's within the sound's
//    own change over the clock's granularity; Space pauses (the title says so); the demo's end and
//    Escape return to the page, which offers "from the start" and, after Escape, "resume at";
//  - the control bar: shown by a move of the mouse, its play and pause (the picture stands), full
//    screen in and out, a copied link to the frame shown; at 390 px by touch: every control fits,
//    play, pause, the jellyfish's mark and full screen;
//  - paused at a moment in each scene window (the copied link, then exact seeks), the canvas is
//    render-frames' frame of that moment and display row within the tolerance stated below, as is
//    the frame the bar's mark of the jellyfish seeks to; the console has no error and no WebGL
//    warning;
//  - every decoded image is the desktop's: PNG and TGA byte for byte, JPEG within 0.25 levels on
//    the mean and 8 at worst (two IDCTs and upsamplers: measured 0.02 and 3);
//  - a damaged config.dat and music.mp3 and a missing image are named in plain words on the panel
//    before Go, a damaged image after it, the log's lines behind "details"; the demo plays on, on
//    the silent clock, with nothing drawn over the picture;
//  - address values the page cannot take are each said on the panel, ignored or clamped;
//  - a browser without WebGL 2 gets one clear message.
// Prints what it measured (start-up, sizes) and "N passed, N failed".
//
//   node web_test.mjs --source DIR --web build/web --release build/release --reference web_reference \
//                     --render-frames build/tools/render_frames/render-frames   (on a display)
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import * as h from "./harness.mjs";

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
for (const name of ["source", "web", "release", "reference", "render-frames"]) {
  if (!args[name]) { console.error(`web_test: --${name} is needed`); process.exit(2); }
  args[name] = path.resolve(args[name]);
}
if (!fs.existsSync(path.join(args.web, "morvane.wasm"))) {
  console.error(`web_test: ${args.web} holds no web build: run bash scripts/web.sh --build-only`);
  process.exit(1);
}

let passed = 0, failed = 0;
const testStart = Date.now();
function check(ok, what, detail = "") {
  if (ok) passed++; else failed++;
  const at = ((Date.now() - testStart) / 1000).toFixed(1).padStart(5);
  console.log(`${ok ? "ok  " : "FAIL"} ${at} s  ${what}${detail ? ": " + detail : ""}`);
}

// The desktop's spectrum at each clock (ms), from the release folder.
function desktopSpectra(times) {
  const out = execFileSync(args.reference, ["spectrum", ...times.map(String)], { cwd: args.release, encoding: "utf8" });
  return out.trim().split("\n").map((line) => JSON.parse(line));
}

// The resident size of chromium's GPU process (WebGL's software renderer), in kB; 0 when not found.
function gpuProcessKb(browser) {
  for (const pid of fs.readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
      if (!new RegExp(`^PPid:\\s+${browser.process().pid}$`, "m").test(status)) continue;
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=gpu-process")) continue;
      return Number(/^VmRSS:\s+(\d+)/m.exec(status)[1]);
    } catch (e) { /* gone meanwhile */ }
  }
  return 0;
}

const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;
// The scenes read music levels: means of bin ranges. The octopus glow's is bins 0 to 510.
const level = (spectrum) => mean(spectrum.slice(0, 511));
const distance = (a, b) => Math.sqrt(a.reduce((sum, v, k) => sum + (v - b[k]) ** 2, 0));
const norm = (a) => Math.sqrt(a.reduce((sum, v) => sum + v * v, 0));

const puppeteer = h.loadPuppeteer(args.source);
const launchStart = Date.now();
const browser = await h.launch(puppeteer);
const launchMs = Date.now() - launchStart;
const server = await h.serve(path.resolve(args.web));
const timings = { chromiumStartMs: launchMs };

// The status the test server answers for a raw request path (sent as written, not normalised).
function statusOf(url, rawPath) {
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(url);
    http.get({ hostname, port, path: rawPath }, (response) => { response.resume(); resolve(response.statusCode); })
      .on("error", reject);
  });
}

const kJellyfishStart = 101001;  // the medusas' window (scenes/scene_windows.h): the bar's mark seeks there
let linkMoment = null;  // the link the bar copied, the clock and the canvas there

try {
  // --- the test server serves its folder and nothing beside it ---
  {
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "web-server-"));
    try {
      fs.mkdirSync(path.join(scratch, "site", "data"), { recursive: true });
      fs.mkdirSync(path.join(scratch, "site-build"));
      fs.writeFileSync(path.join(scratch, "site", "index.html"), "page");
      fs.writeFileSync(path.join(scratch, "site", "data", "a.txt"), "a");
      fs.writeFileSync(path.join(scratch, "site-build", "CMakeCache.txt"), "secret");
      fs.writeFileSync(path.join(scratch, "secret.txt"), "secret");
      const site = await h.serve(path.join(scratch, "site"));
      const cases = [  // [raw path, status]
        ["/", 200], ["/data/a.txt", 200], ["/data/../index.html", 200],
        ["/..%2fsite-build/CMakeCache.txt", 404], ["/..%2f..%2fsecret.txt", 404], ["/data/..%2f..%2fsecret.txt", 404],
        ["/%2e%2e%2fsecret.txt", 404], ["/..%5csecret.txt", 404], ["/%E0%A4%A", 404], ["/data", 404],
      ];
      const wrong = [];
      for (const [raw, status] of cases) {
        const got = await statusOf(site.url, raw);
        if (got !== status) wrong.push(`${raw}: ${got}, not ${status}`);
      }
      await site.close();
      check(wrong.length === 0, "the test server serves its folder by whole path components and nothing beside it",
        wrong.join(", ") || `${cases.length} paths`);
    } finally {
      fs.rmSync(scratch, { recursive: true, force: true });
    }
  }

  // --- played from a moment ---
  {
    const startMs = 60000;  // the octopus: the glow pulses with the music
    await browser.defaultBrowserContext().overridePermissions(server.url.replace(/\/$/, ""), ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
    const { page, consoleLines } = await h.openPage(browser, `${server.url}?t=${startMs}&mode=0&images=1`, (p) => p.evaluateOnNewDocument(() => {
      window.longTasks = [];  // the main thread's tasks over 50 ms, from the page's start
      new PerformanceObserver((list) => { for (const e of list.getEntries()) window.longTasks.push({ start: e.startTime, ms: e.duration }); })
        .observe({ type: "longtask", buffered: true });
    }));
    check(await h.waitForState(page, ["ready", "failed"], 120000) === "ready", "the page loads the release's files");
    // loading: a progress bar over every file's bytes, and the page answering all along
    const listed = JSON.parse(fs.readFileSync(path.join(args.web, "files.json"), "utf8")).files;
    const wholeSize = listed.reduce((sum, f) => sum + fs.statSync(path.join(args.web, f)).size, 0);
    const loading = await page.evaluate(() => ({ progress: window.morvane.progress, bar: [document.getElementById("progress").value,
      document.getElementById("progress").max], readyMs: window.morvane.readyMs, longTasks: window.longTasks }));
    check(loading.progress.loaded === wholeSize && loading.progress.total === wholeSize && loading.bar[0] === loading.bar[1],
      "the progress bar counts every file's bytes to the whole size", `${JSON.stringify(loading.progress)} of ${wholeSize}; bar ${loading.bar}`);
    const whileLoading = loading.longTasks.filter((t) => t.start < loading.readyMs);
    check(whileLoading.every((t) => t.ms <= 200), "no task on the page's main thread takes over 200 ms while loading",
      `${whileLoading.length} tasks over 50 ms: ${whileLoading.map((t) => `${t.ms.toFixed(0)} ms at ${t.start.toFixed(0)}`).join(", ")}; ready at ${loading.readyMs.toFixed(0)} ms`);
    await page.select("#fsaa", "3");  // as the pictures below are read: the copied link opens there
    await page.click("#go");
    const state = await h.waitForState(page, ["playing", "failed", "ended"], 60000);
    check(state === "playing", "Go starts the demo", state);
    const page0 = await page.evaluate(() => ({ ready: window.morvane.readyMs, first: window.morvane.firstFrameMs,
                                               bytes: window.morvane.bytes }));
    Object.assign(timings, { readyMs: Math.round(page0.ready), goToFirstFrameMs: Math.round(page0.first), dataBytes: page0.bytes });

    const probes = [];
    for (let i = 0; i < 10; ++i) {
      probes.push(await page.evaluate(() => window.morvane.probe()));
      await new Promise((r) => setTimeout(r, 300));
    }
    check(probes.every((p) => p.output === "webaudio"), "the music plays through Web Audio", probes[0].output);
    const first = probes[0], last = probes[probes.length - 1];
    const clockRun = last.position - first.position, audioRun = (last.contextTime - first.contextTime) * 1000;
    check(audioRun > 2000 && Math.abs(clockRun - audioRun) <= Math.max(20, 0.02 * audioRun),
      "the clock advances with the audio context's time", `${clockRun} ms of clock over ${audioRun.toFixed(1)} ms of context time`);
    check(first.position >= startMs && first.position - startMs <= first.contextTime * 1000 + 50,
      "the clock starts at the moment asked for", `${first.position} ms with the context at ${(first.contextTime * 1000).toFixed(0)} ms`);
    // the title shows the clock of the last frame drawn: after the first probe, before the next
    const titles = await page.title();
    const after = await page.evaluate(() => window.morvane.probe().position);
    const shown = /^Morvane (\d+):(\d\d)\.(\d{3})$/.exec(titles);
    const shownMs = shown ? Number(shown[1]) * 60000 + Number(shown[2]) * 1000 + Number(shown[3]) : -1;
    check(shownMs >= first.position && shownMs <= after, "the title shows the clock", `"${titles}", the clock at ${after} ms`);

    // One run of the desktop's reference for every clock asked below: the probes' and the 4 ms after each.
    const spread = [];
    for (const p of probes) spread.push(...[0, 1, 2, 3, 4].map((d) => p.position + d));
    const around = desktopSpectra(spread);

    // The spectrum at a clock (GetSpectrumAt): the same decoded samples, the same transform.
    let worstAt = 0;
    probes.forEach((p, i) => { worstAt = Math.max(worstAt, ...p.spectrumAt.map((v, k) => Math.abs(v - around[5 * i][k]))); });
    check(worstAt <= 2e-4, "the spectrum at a clock is the desktop's (each bin within 2e-4 of full scale)", worstAt.toExponential(2));

    // The spectrum the scenes read (GetSpectrum) is taken where the sound is, between two whole
    // milliseconds of the clock and a render quantum of Web Audio (128 frames) apart: it must lie
    // within the change the desktop's own spectrum shows over the 4 ms after that clock.
    let within = 0;
    const details = [];
    probes.forEach((p, i) => {
      const near = around.slice(5 * i, 5 * i + 5);
      const own = Math.max(...near.map((s) => distance(s, near[0])));
      const live = Math.min(...near.map((s) => distance(p.spectrum, s)));
      const levelOff = Math.abs(level(p.spectrum) - level(near[0])) / Math.max(1e-6, level(near[0]));
      if (live <= own + 1e-3 * norm(near[0])) within++;
      details.push(`${(live / norm(near[0])).toFixed(3)}/${(own / norm(near[0])).toFixed(3)} level ${(100 * levelOff).toFixed(1)}%`);
    });
    check(within >= probes.length - 1, "the spectrum the scenes read is the desktop's at that moment",
      `${within} of ${probes.length} within the desktop's own 4 ms change (live/own distance, relative: ${details.join(", ")})`);

    // paused, the clock and the sound stand still and the title says so
    await page.keyboard.press("Space");
    await new Promise((r) => setTimeout(r, 400));
    const pausedAt = await page.evaluate(() => window.morvane.probe().position);
    await new Promise((r) => setTimeout(r, 600));
    const stillAt = await page.evaluate(() => window.morvane.probe().position);
    const pausedTitle = await page.title();
    check(stillAt === pausedAt && /paused$/.test(pausedTitle), "Space pauses: the clock stands and the title says paused",
      `${pausedAt} then ${stillAt}, "${pausedTitle}"`);
    await page.keyboard.press("ArrowRight");
    await new Promise((r) => setTimeout(r, 200));
    const seekedTo = await page.evaluate(() => window.morvane.probe().position);
    check(seekedTo === pausedAt + 1000 || seekedTo === Math.ceil((pausedAt + 1000)),
      "Right seeks 1 s on, still paused", `${pausedAt} to ${seekedTo}`);

    // --- the bar, with the mouse at the desktop's size ---
    const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    const rectOf = (selector) => page.evaluate((sel) => {
      const r = document.querySelector(sel).getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2, left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height };
    }, selector);
    const barShown = () => page.evaluate(() => getComputedStyle(document.getElementById("bar")).visibility === "visible");
    const picture = await rectOf("#canvas");
    const pointAt = async (selector) => {  // the pointer onto the picture, then onto the control: the bar shows
      await page.mouse.move(picture.x, picture.y - 10);
      await page.mouse.move(picture.x, picture.y);
      const r = await rectOf(selector);
      await page.mouse.click(r.x, r.y);
    };
    const hiddenAtFirst = !(await barShown());
    await page.mouse.move(picture.x, picture.y);
    await page.mouse.move(picture.x + 5, picture.y + 5);
    const shownOnMove = await barShown();
    await pointAt("#play");
    await sleep(500);
    const played = { title: await page.title(), clock: await page.evaluate(() => window.morvane.probe().position) };
    await pointAt("#play");
    await sleep(300);
    const stillA = await page.evaluate(() => window.morvane.readCanvas());
    const clockA = await page.evaluate(() => window.morvane.probe().position);
    await sleep(500);
    const stillB = await page.evaluate(() => window.morvane.readCanvas());
    const clockB = await page.evaluate(() => window.morvane.probe().position);
    const pausedByBar = await page.title();
    check(hiddenAtFirst && shownOnMove && !/paused$/.test(played.title) && played.clock > seekedTo && clockA === clockB &&
          stillA.base64 === stillB.base64 && / paused$/.test(pausedByBar),
      "the bar shows on a move of the mouse; its play plays and its pause pauses (the title says paused, the picture stands)",
      `hidden at first ${hiddenAtFirst}, shown ${shownOnMove}; "${played.title}" at ${played.clock}; paused ${clockA} then ${clockB}, ` +
      `same picture ${stillA.base64 === stillB.base64}, "${pausedByBar}"`);
    const fullscreenBy = async (tap) => {
      const seen = [];
      for (let i = 0; i < 2; ++i) {
        await tap("#full");
        await page.waitForFunction((want) => !!document.fullscreenElement === want, { timeout: 5000 }, i === 0).catch(() => {});
        await sleep(200);
        seen.push(await page.evaluate(() => [!!document.fullscreenElement, document.getElementById("full").getAttribute("aria-pressed"),
                                             window.morvane.state].join()));
      }
      return seen.join(" then ");
    };
    const fullByMouse = await fullscreenBy(pointAt);
    check(fullByMouse === "true,true,playing then false,false,playing", "the bar's full screen button enters and leaves full screen, the demo on",
      fullByMouse);
    await pointAt("#link");
    await page.waitForFunction(() => /^(Copied|Link to this moment): /.test(document.getElementById("said").textContent), { timeout: 5000 })
      .catch(() => {});
    const copied = await page.evaluate(async () => ({ said: document.getElementById("said").textContent, link: window.morvane.lastLink,
      clipboard: await navigator.clipboard.readText().catch((e) => "unreadable: " + e.message), clock: window.morvane.probe().clock }));
    copied.canvas = await page.evaluate(() => window.morvane.readCanvas());
    check(copied.clipboard === copied.link && copied.said === "Copied: " + copied.link &&
          copied.link === `${server.url}?t=${copied.clock}&paused=1&mode=0`,
      "the bar copies a link to the frame shown (its clock, paused, the display row)", `${copied.said}; the clipboard: ${copied.clipboard}`);

    // --- the bar by touch at a phone's width (390 px) ---
    const cdp = await page.createCDPSession();
    await cdp.send("Emulation.setDeviceMetricsOverride", { width: 390, height: 844, deviceScaleFactor: 1, mobile: true });
    await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });
    await page.waitForFunction(() => getComputedStyle(document.getElementById("bar")).visibility === "hidden", { timeout: 8000 }).catch(() => {});
    const faded = !(await barShown());
    const phonePicture = await rectOf("#canvas");
    await page.touchscreen.tap(phonePicture.x, phonePicture.y);
    await sleep(100);
    const shownOnTap = await barShown();
    const layout = await page.evaluate(() => [...document.querySelectorAll("#bar button, #bar input")].map((e) => {
      const r = e.getBoundingClientRect();
      return { id: e.id || e.dataset.scene, left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height,
               label: e.getAttribute("aria-label") || e.textContent.trim() };
    }));
    const cramped = layout.filter((e) => e.left < 0 || e.right > 390 || e.bottom > 844 || e.height < 22 || e.width < 22 || !e.label);
    const tap = async (selector) => {
      const r = await rectOf(selector);
      if (!(await barShown())) { await page.touchscreen.tap(phonePicture.x, phonePicture.y); await sleep(100); }
      await page.touchscreen.tap(r.x, r.y);
    };
    await tap("#play");
    await sleep(400);
    const tappedPlay = await page.evaluate(() => window.morvane.probe().position);
    const tappedTitle = await page.title();
    await tap("#play");
    await tap('#marks button[data-scene="medusas"]');
    await sleep(300);
    const tappedMark = { clock: await page.evaluate(() => window.morvane.probe().clock), title: await page.title() };
    const fullByTouch = await fullscreenBy(tap);
    check(faded && shownOnTap && cramped.length === 0, "at 390 px the bar fades when still, a tap shows it, every control fits with a label",
      `faded ${faded}, shown ${shownOnTap}; ${cramped.map((e) => JSON.stringify(e)).join(" ")}`);
    check(!/paused$/.test(tappedTitle) && tappedPlay > copied.clock && tappedMark.clock === kJellyfishStart &&
          tappedMark.title === "Morvane 1:41.001 paused" && fullByTouch === "true,true,playing then false,false,playing",
      "by touch: play, pause, the jellyfish's mark (its start exactly) and full screen",
      `"${tappedTitle}" at ${tappedPlay}; the mark: ${JSON.stringify(tappedMark)}; full screen: ${fullByTouch}`);
    await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: false });
    await cdp.send("Emulation.clearDeviceMetricsOverride");
    await cdp.detach();
    linkMoment = copied;

    // --- the bar by keyboard: Tab shows it and goes from control to control with a visible
    // focus; Space on the focused play button toggles once (the engine does not take it too) ---
    const focusSeen = [];
    await page.evaluate(() => document.getElementById("canvas").focus());  // where Go leaves the focus
    for (let i = 0; i < 9; ++i) {
      await page.keyboard.press("Tab");
      focusSeen.push(await page.evaluate(() => {
        const at = document.activeElement;
        return { inBar: document.getElementById("bar").contains(at), shown: getComputedStyle(document.getElementById("bar")).visibility,
                 outline: getComputedStyle(at).outlineStyle, label: at.getAttribute("aria-label") || at.textContent.trim(), id: at.id };
      }));
    }
    const pausedBefore = await page.evaluate(() => window.morvane.probe && Module._web_paused());
    await page.evaluate(() => document.getElementById("play").focus());
    await page.keyboard.press("Space");
    await sleep(200);
    const pausedAfter = await page.evaluate(() => Module._web_paused());
    await page.keyboard.press("?");
    const keysShown = await page.evaluate(() => !document.getElementById("keys").hidden);
    await page.keyboard.press("Escape");
    await sleep(200);
    const keysClosed = await page.evaluate(() => [document.getElementById("keys").hidden, window.morvane.state].join());
    check(focusSeen.every((f) => f.inBar && f.shown === "visible" && f.outline !== "none" && f.label) &&
          focusSeen.some((f) => f.id === "seek") && focusSeen.some((f) => f.id === "play") && pausedBefore === 1 && pausedAfter === 0 &&
          keysShown && keysClosed === "true,playing",
      "by keyboard: Tab shows the bar and reaches its controls with a visible focus and a label; Space on play plays; ? shows the keys, Escape closes them",
      `${focusSeen.map((f) => `${f.id || f.label}:${f.shown}/${f.outline}`).join(" ")}; paused ${pausedBefore} then ${pausedAfter}; ` +
      `keys shown ${keysShown}, then hidden and ${keysClosed}`);
    // a drag along the seek bar while playing: paused while it lasts, each step the exact seek
    // to the bar's value, the play going on at the release
    const track = await rectOf("#seek");
    await page.mouse.move(picture.x, picture.y - 10);
    await page.mouse.move(track.left + 0.2 * track.width, track.y);
    await page.mouse.down();
    const dragged = [];
    for (const f of [0.3, 0.45]) {
      await page.mouse.move(track.left + f * track.width, track.y, { steps: 2 });
      await sleep(150);
      dragged.push(await page.evaluate(() => ({ value: Number(document.getElementById("seek").value), clock: window.morvane.probe().clock,
                                                 paused: Module._web_paused() })));
    }
    await page.mouse.up();
    await sleep(400);
    const released = await page.evaluate(() => ({ value: Number(document.getElementById("seek").value), clock: window.morvane.probe().position,
                                                   paused: Module._web_paused() }));
    check(dragged.every((d) => d.paused === 1 && d.clock === d.value) && dragged[1].value > dragged[0].value &&
          released.paused === 0 && released.clock >= dragged[1].value,
      "a drag along the seek bar pauses, the picture following each exact seek, and the play goes on at the release",
      `${dragged.map((d) => JSON.stringify(d)).join(" ")}; released ${JSON.stringify(released)}`);
    await page.evaluate(() => Module._web_set_paused(1));

    // every image the desktop decodes, decoded alike
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "web-images-"));
    try {
      execFileSync(args.reference, ["images", scratch], { cwd: args.release });
      const images = JSON.parse(fs.readFileSync(path.join(scratch, "images.json"), "utf8"));
      // the page reads the desktop's bytes from a server of their own and compares them itself
      const references = await h.serve(scratch);
      const problems = [];
      let jpegWorst = 0, jpegMean = 0, jpegCount = 0, exact = 0;
      for (const image of images) {
        const web = await page.evaluate(async (name, url) => {
          const image = window.morvane.imageBytes(name);
          if (!image) return null;
          const response = await fetch(url + encodeURIComponent(name) + ".rgba");
          const theirs = response.ok ? new Uint8Array(await response.arrayBuffer()) : new Uint8Array(0);
          let sum = 0, worst = 0, differing = 0;
          if (theirs.length === image.rgba.length) {
            for (let i = 0; i < theirs.length; ++i) {
              const d = Math.abs(theirs[i] - image.rgba[i]);
              sum += d; if (d > worst) worst = d; if (d) differing++;
            }
          }
          return { width: image.width, height: image.height, sameLength: theirs.length === image.rgba.length,
                   mean: sum / Math.max(1, theirs.length), worst, differing };
        }, image.name, references.url);
        if (!image.decoded) { if (web) problems.push(`${image.name} decoded on the web only`); continue; }
        if (!web || web.width !== image.width || web.height !== image.height || !web.sameLength) {
          problems.push(`${image.name}: ${web ? web.width + "x" + web.height : "not decoded"}`);
          continue;
        }
        if (/\.jpe?g$/i.test(image.name)) {
          jpegWorst = Math.max(jpegWorst, web.worst); jpegMean = Math.max(jpegMean, web.mean); jpegCount++;
        } else if (web.differing === 0) {
          exact++;
        } else {
          problems.push(`${image.name}: ${web.differing} bytes differ`);
        }
      }
      await references.close();
      check(problems.length === 0 && exact > 0, "PNG and TGA decode to the desktop's bytes", `${exact} images; ${problems.join(", ")}`);
      check(jpegCount > 0 && jpegMean <= 0.25 && jpegWorst <= 8, "JPEG decodes within 0.25 mean and 8 at worst of the desktop's",
        `${jpegCount} images, mean ${jpegMean.toFixed(3)}, worst ${jpegWorst}`);
    } finally {
      fs.rmSync(scratch, { recursive: true, force: true });
    }

    // the end of the demo returns to the page: seek to it (still paused), then play
    await page.keyboard.down("Shift");
    for (let i = 0; i < 12; ++i) await page.keyboard.press("ArrowRight");
    await page.keyboard.up("Shift");
    await page.keyboard.press("Space");
    const atEnd = await h.waitForState(page, ["ended", "failed"], 10000);
    const afterEnd = await page.evaluate(() => ({ why: window.morvane.ended, form: !document.getElementById("launch").hidden }));
    check(atEnd === "ended" && afterEnd.why === "end" && afterEnd.form, "the demo's end returns to the page", JSON.stringify(afterEnd));

    // the end offers only "from the start", which plays again; Escape returns to the page and
    // offers to resume where the clock was
    const offeredAtEnd = await page.evaluate(() => [document.getElementById("resume").hidden, document.getElementById("restart").hidden]);
    await page.click("#restart");
    const again = await h.waitForState(page, ["playing", "failed", "ended"], 60000);
    await new Promise((r) => setTimeout(r, 300));
    const againAt = await page.evaluate(() => window.morvane.probe());
    check(offeredAtEnd.join() === "true,false" && again === "playing" && againAt.output === "webaudio" && againAt.position < 5000,
      "the end offers \"from the start\", which plays again from 0:00", `${offeredAtEnd}, ${again}, ${againAt.position} ms on ${againAt.output}`);
    await page.keyboard.press("Escape");
    const ended = await h.waitForState(page, ["ended", "failed"], 10000);
    const back = await page.evaluate(() => ({ why: window.morvane.ended, form: !document.getElementById("launch").hidden,
                                              clock: window.morvane.probe().clock, resume: document.getElementById("resume").textContent }));
    const resumeAt = /^resume at (\d+):(\d\d)\.(\d{3})$/.exec(back.resume);
    check(ended === "ended" && back.why === "escape" && back.form && await page.title() === "Morvane" && resumeAt &&
          Number(resumeAt[1]) * 60000 + Number(resumeAt[2]) * 1000 + Number(resumeAt[3]) === back.clock,
      "Escape returns to the page, which offers to resume at the clock", JSON.stringify(back));
    const errors = consoleLines.filter((l) => l.type === "error" || l.type === "pageerror");
    check(errors.length === 0, "the console has no error", errors.map((l) => l.text).join(" | "));
    await page.close();
  }

  // --- paused at a moment in each scene window, against render-frames ---
  // One page load at the first moment (?t=, paused, display row 0, no anti-aliasing as
  // render-frames draws by default), then an exact seek to each next one; each canvas read back
  // against render-frames' frame of the same moment and row. The two renderers differ: the page
  // draws through Chromium's WebGL 2 on SwiftShader (ANGLE), the desktop on Mesa's llvmpipe, with
  // their own rasterisation rules, line and point coverage and float precision, and the
  // post-processing's blur and glow spread small differences out. So the pictures are close, not
  // equal: mean absolute difference at most 2 levels, 99th percentile at most 24, and at most
  // 1 % of pixels off by more than 48 in a channel.
  {
    const moments = [20000, 40000, 60000, 90000, 110000, 135000, 160000];  // one in each window
    const desktopDir = fs.mkdtempSync(path.join(os.tmpdir(), "web-frames-"));
    const artifacts = path.join(path.dirname(args.release), "test-artifacts");
    fs.mkdirSync(artifacts, { recursive: true });
    try {
      // the jellyfish's start in a run of its own: render-frames draws each time of a run after
      // the times before it, and a frame drawn at 101001 leaves the jellyfish at 110000 a little
      // apart from a play that only stepped through it (1 % of pixels, where the page's exact seek
      // and a run of 110000 alone agree within a mean of 0.3)
      execFileSync(args["render-frames"], ["--release", args.release, "--mode", "0", "--out", desktopDir, ...moments.map(String)],
                   { stdio: "ignore" });
      execFileSync(args["render-frames"], ["--release", args.release, "--mode", "0", "--out", desktopDir, String(kJellyfishStart)],
                   { stdio: "ignore" });
      // the link the bar copied in the page above (?t=, paused=1, mode=0), or a moment of its own
      const { page, consoleLines } = await h.openPage(browser, linkMoment ? linkMoment.link : `${server.url}?t=${moments[0]}&paused=1&mode=0`);
      check(await h.waitForState(page, ["ready", "failed"], 120000) === "ready", "the page loads the release's files");
      await page.select("#fsaa", "3");
      const goAt = Date.now();
      await page.click("#go");
      const state = await h.waitForState(page, ["playing", "failed", "ended"], 120000);
      timings.pausedGoToFirstFrameMs = Date.now() - goAt;
      check(state === "playing", "?t= and paused=1 open the demo at a moment", state);
      if (linkMoment) {
        const canvas = await page.evaluate(() => window.morvane.readCanvas());
        const c = h.compareFrames(canvas, { width: linkMoment.canvas.width, height: linkMoment.canvas.height, rgba: h.canvasRows(linkMoment.canvas) });
        const shown = await page.evaluate(() => window.morvane.probe().clock);
        check(shown === linkMoment.clock && c.sameSize && c.mean <= 2 && c.p99 <= 24 && c.farShare <= 0.01,
          "the copied link opens at the same frame", c.sameSize ? `${shown} ms; mean ${c.mean.toFixed(3)}, p99 ${c.p99}, ` +
          `${(100 * c.farShare).toFixed(3)} % far off` : c.detail);
      }
      const seekMs = [];
      for (const [i, ms] of moments.entries()) {
        const seekAt = Date.now();
        if (i > 0 || linkMoment) await page.evaluate((at) => window.morvane.seek(at), ms);
        const canvas = await page.evaluate(() => window.morvane.readCanvas());
        seekMs.push(Date.now() - seekAt);
        const title = await page.title();
        h.writePng(path.join(artifacts, `web-frame-${ms}.png`), canvas.width, canvas.height, h.canvasRows(canvas));
        const c = h.compareFrames(canvas, h.readPng(path.join(desktopDir, `frame_${ms}.png`)));
        check(c.sameSize && c.mean <= 2 && c.p99 <= 24 && c.farShare <= 0.01 && title.endsWith(" paused"),
          `the page at ${ms} ms, paused, draws render-frames' frame`,
          c.sameSize ? `mean ${c.mean.toFixed(2)}, p99 ${c.p99}, ${(100 * c.farShare).toFixed(2)} % far off; "${title}"` : c.detail);
      }
      timings.seekAndReadMs = seekMs;
      // the bar's mark of the jellyfish: the exact seek to the scene's start, as the keys make it
      await page.mouse.move(100, 100);
      await page.mouse.move(120, 110);
      const mark = await page.evaluate(() => {
        const r = document.querySelector('#marks button[data-scene="medusas"]').getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
      });
      await page.mouse.click(mark.x, mark.y);
      const atMark = await page.evaluate(() => window.morvane.readCanvas());
      const markClock = await page.evaluate(() => window.morvane.probe().clock);
      const m = h.compareFrames(atMark, h.readPng(path.join(desktopDir, `frame_${kJellyfishStart}.png`)));
      check(markClock === kJellyfishStart && m.sameSize && m.mean <= 2 && m.p99 <= 24 && m.farShare <= 0.01 &&
            await page.title() === "Morvane 1:41.001 paused",
        "a click on the seek bar's mark of the jellyfish lands at its start: render-frames' frame there",
        m.sameSize ? `${markClock} ms; mean ${m.mean.toFixed(2)}, p99 ${m.p99}, ${(100 * m.farShare).toFixed(2)} % far off` : m.detail);
      // Escape, then "resume at": the page opens where it was, paused, with the same picture, and
      // the GL objects of the first run are not made a second time (a start-up's are about 75 MB
      // of the software renderer's memory)
      const last = kJellyfishStart;
      const gpuBefore = gpuProcessKb(browser);
      await page.keyboard.press("Escape");
      await h.waitForState(page, ["ended", "failed"], 10000);
      const offered = await page.evaluate(() => [document.getElementById("resume").textContent,
                                                 document.getElementById("restart").textContent, document.activeElement.id]);
      await page.click("#resume");
      const again = await h.waitForState(page, ["playing", "failed", "ended"], 120000);
      const canvas = await page.evaluate(() => window.morvane.readCanvas());
      const c = h.compareFrames(canvas, h.readPng(path.join(desktopDir, `frame_${last}.png`)));
      check(offered.join("|") === "resume at 1:41.001, paused|from the start|resume" && again === "playing" &&
            c.sameSize && c.mean <= 2 && c.p99 <= 24 && c.farShare <= 0.01 && await page.title() === "Morvane 1:41.001 paused",
        `Escape offers "resume at" beside "from the start": resumed, the page at ${last} ms draws the same frame again`,
        c.sameSize ? `${JSON.stringify(offered)}, ${again}, mean ${c.mean.toFixed(2)}, p99 ${c.p99}, ${(100 * c.farShare).toFixed(2)} % far off`
                   : c.detail);
      const gpuGrowth = gpuProcessKb(browser) - gpuBefore;
      check(gpuBefore > 0 && gpuGrowth < 30000, "Go again keeps the GPU process's memory",
        `${(gpuGrowth / 1000).toFixed(1)} MB more than the first run's ${(gpuBefore / 1000).toFixed(0)} MB`);
      const errors = consoleLines.filter((l) => l.type === "error" || l.type === "pageerror" || /WebGL|GL_INVALID/.test(l.text));
      check(errors.length === 0, "the console has no error and no WebGL warning", errors.map((l) => l.text).slice(0, 5).join(" | "));
      await page.close();
    } finally {
      fs.rmSync(desktopDir, { recursive: true, force: true });
    }
  }


  // --- damaged files: config.dat cut short, music.mp3 of random bytes, an image cut inside its
  // data, an image missing; each named in plain words on the panel (the config and the music
  // before Go), the log's lines behind "details", nothing over the picture while it plays ---
  {
    const damaged = fs.mkdtempSync(path.join(os.tmpdir(), "web-damaged-"));
    try {
      fs.cpSync(args.web, damaged, { recursive: true });
      const config = path.join(damaged, "config.dat");
      fs.writeFileSync(config, fs.readFileSync(config).subarray(0, Math.floor(fs.statSync(config).size / 2)));
      let seed = 7;
      const noise = Buffer.alloc(fs.statSync(path.join(damaged, "data", "music.mp3")).size);
      for (let i = 0; i < noise.length; ++i) { seed = (seed * 1103515245 + 12345) >>> 0; noise[i] = seed >>> 24; }
      fs.writeFileSync(path.join(damaged, "data", "music.mp3"), noise);
      const hexa = path.join(damaged, "data", "images", "hexa.png");
      fs.writeFileSync(hexa, fs.readFileSync(hexa).subarray(0, 100));  // cut inside its image data
      const missing = JSON.parse(fs.readFileSync(path.join(damaged, "files.json"), "utf8")).files
        .find((f) => /^data\/images\/.*\.jpe?g$/i.test(f));
      fs.rmSync(path.join(damaged, missing));
      const badServer = await h.serve(damaged);
      const { page, consoleLines } = await h.openPage(browser, badServer.url);
      await h.waitForState(page, ["ready", "failed"], 120000);
      const before = await page.evaluate(() => [...document.querySelectorAll("#notices li")].map((li) => li.textContent));
      const missingName = path.basename(missing);
      const wanted = ["config.dat is damaged: the demo plays with its built-in timing", `${missingName} is missing: the demo plays without it`];
      check(wanted.every((line) => before.includes(line)) &&
            before.some((line) => /^music\.mp3 (holds \d+ s of the 180 s|is damaged, no sound could be read from it): the demo plays on the silent clock$/.test(line)),
        "a damaged config.dat and music.mp3 and a missing image are named in plain words on the panel before Go", before.join(" | "));
      await page.click("#go");
      const state = await h.waitForState(page, ["playing", "failed", "ended"], 60000);
      await new Promise((r) => setTimeout(r, 1000));
      const seen = await page.evaluate(() => {
        const canvas = document.getElementById("canvas"), box = canvas.getBoundingClientRect();
        const covered = [];
        for (const [fx, fy] of [[0.05, 0.05], [0.5, 0.05], [0.5, 0.5], [0.05, 0.95], [0.95, 0.95], [0.5, 0.98]]) {
          const at = document.elementFromPoint(box.left + fx * box.width, box.top + fy * box.height);
          if (at !== canvas) covered.push(`${fx},${fy}: ${at && (at.id || at.tagName)}`);
        }
        return { notices: window.morvane.notices, log: window.morvane.log.join("\n"), covered,
                 stageText: document.getElementById("stage").innerText.trim(),
                 canvas: [canvas.width, canvas.height], clock: window.morvane.probe().position, output: window.morvane.probe().output };
      });
      const console = consoleLines.map((l) => l.text).join("\n");
      check(state === "playing" && seen.clock > 500 && seen.output === "timer", "the demo plays on, on the silent clock",
        `${state}, ${seen.clock} ms on ${seen.output}`);
      check(seen.canvas.join("x") === "1280x720", "\"fit the window\" draws a band the window's size (1280 x 720)", seen.canvas.join("x"));
      check(seen.covered.length === 0 && seen.stageText === "", "nothing is drawn over the picture while it plays",
        `${seen.covered.join(", ")} "${seen.stageText}"`);
      check(seen.notices.includes("hexa.png is damaged: the demo plays without it") &&
            /Error loading file: .*data\/images\/hexa\.png/.test(seen.log) && /Damaged file .*config\.dat/.test(seen.log),
        "the damaged image is named in plain words, the log's lines are behind details",
        seen.notices.filter((l) => /hexa/.test(l)).join(" | "));
      check(/hexa\.png/.test(console) && /music\.mp3/.test(console) && /config\.dat/.test(console), "each is named in the console");
      check(!consoleLines.some((l) => l.type === "pageerror"), "nothing crashes",
        consoleLines.filter((l) => l.type === "pageerror").map((l) => l.text).join(" | "));
      await page.close();
      await badServer.close();
    } finally {
      fs.rmSync(damaged, { recursive: true, force: true });
    }
  }

  // --- an address the page cannot take as it is: each value said on the panel, the rest ignored
  // or clamped (read at once: the page is closed before its files have loaded) ---
  {
    const cases = [  // [query, what the panel says, the moment Go opens at]
      ["?t=abc&paused=x&mode=99", ["t=abc is not a moment: from 0:00", "paused=x is not 0 or 1: the demo plays",
                                   "mode=99 is not a display mode (0 to 9): the picture fits the window"], ""],
      ["?t=-1", ["t=-1 is not a moment: from 0:00"], ""],
      ["?t=99999999999&paused=1", ["t=99999999999 is past the end (3:00.000): from 2:59.000"], "from 2:59.000, paused"],
      ["?t=1:23.456&paused=0&mode=9", [], "from 1:23.456"],
    ];
    const wrong = [];
    for (const [query, said, from] of cases) {
      const page = await browser.newPage();
      await page.goto(server.url + query, { waitUntil: "domcontentloaded" });
      const seen = await page.evaluate(() => ({ notices: [...document.querySelectorAll("#notices li")].map((li) => li.textContent),
                                               from: document.getElementById("from").textContent,
                                               mode: document.getElementById("mode").value }));
      await page.close();
      if (JSON.stringify(seen.notices) !== JSON.stringify(said) || seen.from !== from) wrong.push(`${query}: ${JSON.stringify(seen)}`);
      if (/mode=99/.test(query) && seen.mode !== "fit") wrong.push(`${query}: display ${seen.mode}`);
      if (/mode=9$/.test(query) && seen.mode !== "9") wrong.push(`${query}: display ${seen.mode}`);
    }
    check(wrong.length === 0, "an address's unreadable or out-of-range values are each said on the panel, ignored or clamped",
      wrong.join("; ") || `${cases.length} addresses`);
  }

  // --- no WebGL 2 ---
  {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      delete window.WebGL2RenderingContext;
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === "webgl2" ? null : getContext.call(this, kind, ...rest);
      };
    });
    await page.goto(server.url, { waitUntil: "load" });
    const shown = await page.evaluate(() => ({ text: document.getElementById("nowebgl").innerText,
                                               go: document.getElementById("go").disabled, state: window.morvane.state }));
    check(/needs WebGL 2/.test(shown.text) && shown.go && shown.state === "failed", "no WebGL 2: one clear message, no Go",
      shown.text);
    await page.close();
  }
} catch (error) {
  check(false, "the run", String(error && error.stack || error));
} finally {
  await server.close();
  await browser.close();
}

const sizes = ["index.html", "page.js", "page.css", "music_decoder.js", "mpg123-decoder.min.js", "morvane.js", "morvane.wasm", "dialog_picture.png", "files.json"]
  .reduce((sum, f) => sum + fs.statSync(path.join(args.web, f)).size, 0);
console.log(`measured: chromium start ${timings.chromiumStartMs} ms; page ready (files fetched, music decoded) ${timings.readyMs} ms; ` +
  `Go to first frame ${timings.goToFirstFrameMs} ms; page and code ${(sizes / 1000).toFixed(0)} kB, data ${(timings.dataBytes / 1e6).toFixed(2)} MB`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
