// What the browser tests share: a static server for a folder on the loopback address, Debian's
// chromium started headless with WebGL 2 on its software renderer and Web Audio allowed without
// a click, driven through puppeteer-core; PNG files read; a canvas compared with a frame.
import { createRequire } from "node:module";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";

const require = createRequire(import.meta.url);

// puppeteer-core is installed by scripts/web.sh into web/node_modules.
export function loadPuppeteer(sourceDir) {
  return require(path.resolve(sourceDir, "web", "node_modules", "puppeteer-core"));
}

const kTypes = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".css": "text/css",
  ".wasm": "application/wasm", ".json": "application/json", ".png": "image/png", ".jpg": "image/jpeg",
};

// The file a request names under `root`, or null when it names none there: the path decoded,
// then taken apart into whole components, so that ".." (also written "..%2f") and a folder beside
// the root whose name begins with the root's ("web" and "web-build") stay out.
export function servedFile(root, url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, "http://x").pathname);
  } catch (e) {
    return null;  // a malformed escape
  }
  if (name.includes("\0")) return null;
  const base = path.resolve(root);
  const file = path.resolve(base, "." + (name === "/" ? "/index.html" : name));
  const relative = path.relative(base, file);
  if (relative === "" || relative.split(path.sep)[0] === ".." || path.isAbsolute(relative)) return null;
  return file;
}

// Serves `root` on 127.0.0.1 at a free port; resolves to { url, close }.
export function serve(root) {
  const server = http.createServer((request, response) => {
    const file = servedFile(root, request.url);
    if (!file || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end("not found");
      return;
    }
    response.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "application/octet-stream",
                              "Access-Control-Allow-Origin": "*" });  // the tests' references, read by the page
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      // the connections a closed page left open (a fetch cut off, keep-alive) end with it
      close: () => new Promise((done) => { server.close(done); server.closeAllConnections(); }),
    }));
  });
}

export const kChromiumArgs = [
  "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
  "--autoplay-policy=no-user-gesture-required", "--no-sandbox", "--mute-audio",
  "--disable-gpu-sandbox", "--no-first-run", "--disable-background-timer-throttling",
  "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
];

export async function launch(puppeteer, extraArgs = []) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    args: [...kChromiumArgs, ...extraArgs],
    defaultViewport: { width: 1280, height: 720 },
    protocolTimeout: 120000,
  });
}

// A page with its console kept: every message as { type, text }. `beforeLoad(page)` may set the
// page up before its address is opened.
export async function openPage(browser, url, beforeLoad = null) {
  const page = await browser.newPage();
  const consoleLines = [];
  page.on("console", (message) => consoleLines.push({ type: message.type(), text: message.text() }));
  page.on("pageerror", (error) => consoleLines.push({ type: "pageerror", text: String(error) }));
  if (beforeLoad) await beforeLoad(page);
  await page.goto(url, { waitUntil: "load" });
  return { page, consoleLines };
}

export async function waitForState(page, states, timeoutMs = 60000) {
  await page.waitForFunction((wanted) => window.morvane && wanted.includes(window.morvane.state),
    { timeout: timeoutMs, polling: 50 }, states);
  return page.evaluate(() => window.morvane.state);
}

// --- PNG: 8-bit RGB or RGBA, not interlaced (what render-frames writes) ---
export function readPng(file) {
  const bytes = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, colourType = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), type = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4); colourType = body[9];
      if (body[8] !== 8 || body[12] !== 0 || (colourType !== 2 && colourType !== 6)) throw new Error(`${file}: not 8-bit RGB(A)`);
    }
    if (type === "IDAT") data.push(body);
    at += 12 + length;
  }
  const channels = colourType === 6 ? 4 : 3, stride = width * channels;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const rgba = new Uint8Array(width * height * 4);
  let previous = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = new Uint8Array(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      out[i] = (row[i] + predictor) & 255;
    }
    for (let x = 0; x < width; ++x) {
      for (let c = 0; c < 3; ++c) rgba[(y * width + x) * 4 + c] = out[x * channels + c];
      rgba[(y * width + x) * 4 + 3] = channels === 4 ? out[x * channels + 3] : 255;
    }
    previous = out;
  }
  return { width, height, rgba };
}

// RGBA rows (top first) as an 8-bit RGBA PNG.
export function writePng(file, width, height, rgba) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, body) => {
    const out = Buffer.alloc(12 + body.length);
    out.writeUInt32BE(body.length, 0);
    out.write(type, 4, "latin1");
    body.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + body.length)), 8 + body.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const raw = Buffer.alloc(height * (width * 4 + 1));
  for (let y = 0; y < height; ++y) Buffer.from(rgba.buffer, rgba.byteOffset + y * width * 4, width * 4).copy(raw, y * (width * 4 + 1) + 1);
  fs.writeFileSync(file, Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header),
    chunk("IDAT", zlib.deflateSync(raw)), chunk("IEND", Buffer.alloc(0))]));
}

// The canvas read back (rows bottom first) turned top first, as a PNG holds them.
export function canvasRows(canvas) {
  const pixels = Buffer.from(canvas.base64, "base64"), row = canvas.width * 4;
  const out = new Uint8Array(pixels.length);
  for (let y = 0; y < canvas.height; ++y) out.set(pixels.subarray((canvas.height - 1 - y) * row, (canvas.height - y) * row), y * row);
  return out;
}

// The canvas as the page read it back (rows bottom first, from the GL) beside a render-frames PNG
// of the same moment and display row (rows top first): the mean and the 99th percentile of the
// absolute channel differences over the colour channels, and the share of pixels off by more
// than `far`.
export function compareFrames(canvas, png, far = 48) {
  if (canvas.width !== png.width || canvas.height !== png.height) {
    return { sameSize: false, detail: `${canvas.width}x${canvas.height} against ${png.width}x${png.height}` };
  }
  const pixels = Buffer.from(canvas.base64, "base64");
  const histogram = new Array(256).fill(0);
  let sum = 0, farPixels = 0;
  for (let y = 0; y < png.height; ++y) {
    const canvasRow = (png.height - 1 - y) * png.width * 4, pngRow = y * png.width * 4;
    for (let x = 0; x < png.width; ++x) {
      let worst = 0;
      for (let c = 0; c < 3; ++c) {
        const d = Math.abs(pixels[canvasRow + x * 4 + c] - png.rgba[pngRow + x * 4 + c]);
        histogram[d]++;
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > far) farPixels++;
    }
  }
  const count = png.width * png.height * 3;
  let seen = 0, p99 = 0;
  for (let d = 0; d < 256; ++d) {
    seen += histogram[d];
    if (seen >= 0.99 * count) { p99 = d; break; }
  }
  return { sameSize: true, mean: sum / count, p99, farShare: farPixels / (png.width * png.height) };
}
