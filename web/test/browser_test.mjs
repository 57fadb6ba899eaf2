// The page against the command line, in headless chromium from file://:
// every row's summary line or message, every downloaded WAVE file byte for
// byte, the player's duration, the .zip's contents, and that nothing left
// the page. usage: node browser_test.mjs quarnel.html path/to/quarnel chromium
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const [pagePath, cli, chromiumPath] = process.argv.slice(2).map((p) => resolve(p));
const source = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const work = mkdtempSync(join(tmpdir(), "quarnel-browser-"));
let failures = 0;
const began = Date.now();
function step(what) {
  if (process.env.QUARNEL_TEST_VERBOSE) console.log(`${((Date.now() - began) / 1000).toFixed(1)} s: ${what}`);
}
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log(`FAIL: ${what}`);
  }
}

// A sample file: the magic, declared length, rate and width byte, three
// bytes never read, then the samples.
function sample(width, rate, data, declared = data.length) {
  const h = Buffer.alloc(16);
  h.write("ZEVO", 0, "latin1");
  h.writeUInt32LE(declared >>> 0, 4);
  h.writeUInt32LE(rate >>> 0, 8);
  h[12] = width;
  return Buffer.concat([h, data]);
}

// What `quarnel NAME` does for each case (NAME its cliName or name), each
// run in a folder of its own that holds the file under the name the command
// line opens (NAME, or NAME.SAM without an extension): its output lines and
// the WAVE file it wrote, as `expected`. One shell runs them all, since a
// process started from here costs ten times one started by the shell.
function commandLineAll(cases) {
  const batch = mkdtempSync(join(work, "cli-"));
  const args = [];
  cases.forEach((c, i) => {
    const name = c.cliName || c.name;
    const opened = /\.[^/]*$/.test(name) ? name : `${name}.SAM`;
    const dir = join(batch, String(i));
    mkdirSync(dirname(join(dir, opened)), { recursive: true });
    writeFileSync(join(dir, opened), c.bytes);
    args.push(dir, name);
  });
  const script =
    'q=$1; shift; while [ $# -gt 0 ]; do (cd "$1" && "$q" "$2" >../$(basename "$1").out 2>../$(basename "$1").err; echo $? >../$(basename "$1").status); shift 2; done';
  execFileSync("sh", ["-c", script, "sh", cli, ...args]);
  cases.forEach((c, i) => {
    const name = c.cliName || c.name;
    const opened = /\.[^/]*$/.test(name) ? name : `${name}.SAM`;
    const outName = opened.replace(/\.[^./]*$/, ".WAV");
    const read = (suffix) => readFileSync(join(batch, `${i}.${suffix}`), "latin1");
    let wave = null;
    try {
      wave = readFileSync(join(batch, String(i), outName));
    } catch {
      // none was written
    }
    c.expected = { status: Number(read("status")), out: read("out"), err: read("err"), outName, wave };
  });
  rmSync(batch, { recursive: true, force: true });
}

// Every row's texts at once, in the order of the list.
function rowTexts(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll(".row")].map((row) => {
      const text = (selector) => {
        const e = row.querySelector(selector);
        return e ? e.textContent : null;
      };
      const link = row.querySelector("a[download]");
      return {
        input: text(".input"),
        output: text(".output"),
        message: text(".message samp"),
        summary: text(".summary samp"),
        nameNote: text(".name-note"),
        readError: text(".read-error"),
        notes: text(".notes") || "",
        download: link && link.getAttribute("download"),
        href: link && link.getAttribute("href"),
        players: row.querySelectorAll("a[download], audio, button.play").length,
      };
    }),
  );
}

// Plays the rows at `indexes` through their play buttons, as a user would,
// as many at a time as the page keeps players, and gives each player's
// duration, or -1 when it failed.
function playRows(page, indexes) {
  return page.evaluate(async (indexes) => {
    const rows = document.querySelectorAll(".row");
    const play = (i) => {
      const button = rows[i].querySelector("button.play");
      if (!button) return -2;
      button.click();
      const audio = rows[i].querySelector("audio");
      return new Promise((resolve) => {
        if (audio.readyState >= 1) resolve(audio.duration);
        audio.addEventListener("loadedmetadata", () => resolve(audio.duration));
        audio.addEventListener("error", () => resolve(-1));
      });
    };
    const durations = [];
    for (let k = 0; k < indexes.length; k += 4)
      durations.push(...(await Promise.all(indexes.slice(k, k + 4).map(play))));
    return durations;
  }, indexes);
}

function waitForRows(page, n) {
  return page.waitForFunction((n) => document.querySelectorAll(".row.done").length === n, n, {
    timeout: 180000,
    polling: 100,
  });
}

// Each row's text, and each WAVE file through its own download link.
// Chromium stops a page's downloads after a few dozen in a row, so a batch
// may have only its first `downloads` rows fetched through their links (the
// .zip then brings every file).
async function checkRows(page, cases, downloads = cases.length) {
  await waitForRows(page, cases.length);
  step(`${cases.length} rows done`);
  const texts = await rowTexts(page);
  check(texts.length === cases.length, `${cases.length} rows`);
  const playing = [];
  commandLineAll(cases);
  for (let i = 0; i < cases.length; i++) {
    const c = cases[i];
    const row = texts[i];
    const { expected } = c;
    check(row.input === c.name, `row ${i} is ${c.name}`);
    if (process.env.QUARNEL_TEST_VERBOSE)
      console.log(c.name, expected.status, JSON.stringify(expected.out + expected.err));
    if (expected.status !== 0) {
      check(
        row.message + "\n" === expected.err,
        `${c.name}: message ${JSON.stringify(row.message)} is the command line's ${JSON.stringify(expected.err)}`,
      );
      check(row.players === 0, `${c.name}: no player or link after a failure`);
      check(row.output === null, `${c.name}: no output name after a failure`);
      continue;
    }
    check(row.output === expected.outName, `${c.name}: output name ${expected.outName}`);
    check(
      row.summary + "\n" === expected.out,
      `${c.name}: summary ${JSON.stringify(row.summary)} is the command line's ${JSON.stringify(expected.out)}`,
    );
    check(row.download === basename(expected.outName), `${c.name}: download="${basename(expected.outName)}"`);
    check(row.href.startsWith("blob:"), `${c.name}: the link is to the WAVE Blob`);
    if (i < downloads) {
      const link = page.locator(".row").nth(i).locator("a[download]");
      const [download] = await Promise.all([page.waitForEvent("download", { timeout: 20000 }), link.click()]);
      const saved = readFileSync(await download.path());
      check(
        expected.wave !== null && Buffer.compare(saved, expected.wave) === 0,
        `${c.name}: the downloaded WAVE file is the command line's, byte for byte (${saved.length} and ${expected.wave && expected.wave.length} bytes)`,
      );
    }
    for (const note of c.notes || []) check(row.notes.includes(note), `${c.name}: a note says "${note}"`);
    for (const note of c.nameNotes || [])
      check((row.nameNote || "").includes(note), `${c.name}: its name's note says "${note}"`);
    if (!c.nameNotes) check(row.nameNote === null, `${c.name}: no note on its name`);
    if (c.plays) playing.push(i);
  }
  step("rows compared");
  // The player's duration: the summary's sample count over its rate.
  const durations = await playRows(page, playing);
  playing.forEach((i, k) => {
    const { out } = cases[i].expected;
    const [, rate, samples] = out.match(/ (\d+)Hz, \d+ bits, (\d+) samples/).map(Number);
    check(
      Math.abs(durations[k] - samples / rate) <= 2 / rate,
      `${cases[i].name}: the player's duration ${durations[k]} s is ${samples / rate} s`,
    );
  });
  step("players played");
  return texts;
}

// Drops `paths` (files or folders) onto the drop zone through the browser's
// own drag events, as a drop from the desktop arrives.
async function dropFromDisk(page, cdp, paths) {
  const box = await page.locator("#drop").boundingBox();
  const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const data = { items: [], files: paths, dragOperationsMask: 1 };
  for (const type of ["dragEnter", "dragOver", "drop"])
    await cdp.send("Input.dispatchDragEvent", { type, ...at, data });
}

const byPath = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

const tone = readFileSync(join(source, "examples", "tone.sam"));
const first = [
  { name: "tone.sam", bytes: tone, plays: true },
  { name: "odd8.sam", bytes: sample(8, 11025, randomBytes(1001)), plays: true },
  { name: "odd16.SAM", bytes: sample(16, 22050, randomBytes(2001)), plays: true },
  { name: "width12.sam", bytes: sample(12, 8000, randomBytes(100)), notes: ["Width 12"] },
  { name: "magic.sam", bytes: Buffer.concat([Buffer.from("ZEVA"), sample(8, 8000, randomBytes(10)).subarray(4)]) },
  { name: "cut.sam", bytes: sample(8, 8000, Buffer.alloc(0)).subarray(0, 10) },
  { name: "big.sam", bytes: sample(8, 44100, randomBytes(64 << 20)), plays: true },
  // Three hours and more at 1 Hz, which players refuse: the duration reads as h:mm:ss.
  { name: "long.sam", bytes: sample(8, 1, randomBytes(12174)) },
].sort((a, b) => byPath(a.name, b.name));
// Forty at once, every width and name rule among them.
const many = [];
for (let i = 0; i < 40; i++) {
  const width = [8, 16, 0, 12][i % 4];
  const size = 200 + i * 37;
  const declared = i % 5 === 1 ? size + 100 : i % 5 === 2 ? size - 50 : size;
  const rate = i % 10 === 3 ? 0 : 8000 + i * 100;
  const name = i === 7 ? "noext" : i === 8 ? "a.b.c" : `many-${String(i).padStart(2, "0")}.${i % 2 ? "SAM" : "sam"}`;
  const notes = [];
  if (width === 0) notes.push("Width 0");
  if (width === 12) notes.push("Width 12");
  if (rate === 0) notes.push("Rate 0");
  if (declared > size) notes.push("only");
  if (declared < size) notes.push("never play the rest");
  const nameNotes = i === 7 ? ["reads folder/noext.SAM instead"] : undefined;
  many.push({
    name,
    bytes: sample(width, rate, randomBytes(size), declared),
    notes,
    nameNotes,
    plays: width === 8 && rate > 0 && declared === size,
  });
}
many.push({ name: "short.sam", bytes: Buffer.from("ZEV") });
// A name the command line refuses as its input; the page converts it as the
// command line converts the same bytes under another name.
many.push({
  name: "loud.WAV",
  cliName: "folder/loud.sam",
  bytes: sample(8, 8000, randomBytes(300)),
  nameNotes: ["refuses folder/loud.WAV"],
  plays: true,
});

const files = join(work, "files");
mkdirSync(files);
const browser = await chromium.launch({ executablePath: chromiumPath, args: ["--no-sandbox"] });
try {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1000, height: 900 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const pageUrl = pathToFileURL(pagePath).href;
  const requests = [];
  page.on("request", (r) => requests.push(r.url()));
  page.on("pageerror", (e) => check(false, `no error in the page: ${e.message}`));
  await page.addInitScript(() => {
    window.violations = [];
    document.addEventListener("securitypolicyviolation", (e) =>
      window.violations.push(`${e.violatedDirective} ${e.blockedURI}`),
    );
    window.longTasks = [];
    new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((e) => e.duration))).observe({
      type: "longtask",
    });
  });
  await page.goto(pageUrl);
  check(
    (await page.locator("#offline").innerText()).includes("it makes no network request"),
    "the page says it makes no network request",
  );

  // Files of another name, since setInputFiles names them by their paths;
  // picked in another order than their names', and listed in theirs.
  const picked = [...first].reverse().map((c) => {
    const p = join(files, c.name);
    writeFileSync(p, c.bytes);
    return p;
  });
  await page.setInputFiles("#pick-files", picked);
  const firstTexts = await checkRows(page, first);
  const long = firstTexts[first.findIndex((c) => c.name === "long.sam")];
  check(
    (
      await page
        .locator(".row")
        .nth(first.findIndex((c) => c.name === "long.sam"))
        .locator(".figures")
        .innerText()
    ).includes("3:22:54 (12,174.000 s)"),
    `long.sam: the duration reads 3:22:54 (${long && long.summary})`,
  );
  // The picture the README shows: the picker and the first rows.
  await page.evaluate(() => window.scrollTo(0, document.getElementById("drop").offsetTop - 8));
  await page.screenshot({ path: join(dirname(pagePath), "screenshot.png") });

  // Readable at 200 % zoom: at half the width nothing runs off to the side.
  await page.setViewportSize({ width: 500, height: 900 });
  check(
    await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth),
    "nothing overflows at 200 % zoom",
  );
  await page.setViewportSize({ width: 1000, height: 900 });

  // Clear leaves the focus on a control.
  await page.focus("#clear");
  await page.keyboard.press("Enter");
  check(
    await page.evaluate(() => document.activeElement.id === "pick-files"),
    "after Clear, the focus is on the file picker",
  );

  // Files that went away or changed after they were picked, behind a large
  // one, so that they are read only after the disk has changed.
  const changing = join(files, "changing");
  mkdirSync(changing);
  const later = ["a-big.sam", "b-gone.sam", "c-changed.sam"].map((n) => join(changing, n));
  writeFileSync(later[0], first.find((c) => c.name === "big.sam").bytes);
  writeFileSync(later[1], tone);
  writeFileSync(later[2], tone);
  await page.setInputFiles("#pick-files", later);
  rmSync(later[1]);
  writeFileSync(later[2], Buffer.concat([tone, tone]));
  await waitForRows(page, 3);
  const changed = await rowTexts(page);
  check(changed[0].summary !== null, "the large file before them converts");
  for (const i of [1, 2])
    check(
      (changed[i].readError || "").includes("can no longer be read as it was picked"),
      `${changed[i].input}: says it can no longer be read as it was picked (${changed[i].message})`,
    );
  await page.click("#clear");

  // A dropped file that the browser gives neither a handle nor a readable
  // entry for: the File itself is converted.
  const synthetic = { name: "synthetic.sam", bytes: tone, plays: true };
  const transfer = await page.evaluateHandle(
    (bytes) => {
      const t = new DataTransfer();
      t.items.add(new File([new Uint8Array(bytes)], "synthetic.sam"));
      return t;
    },
    [...tone],
  );
  await page.dispatchEvent("#drop", "drop", { dataTransfer: transfer });
  await checkRows(page, [synthetic]);
  await page.click("#clear");

  // A file and a folder dropped from disk, through the browser's own drag events.
  const dropped = { name: "dropped.sam", bytes: tone, plays: true };
  writeFileSync(join(files, dropped.name), tone);
  await dropFromDisk(page, cdp, [join(files, dropped.name)]);
  await checkRows(page, [dropped]);
  await page.click("#clear");

  const folder = join(files, "folder");
  mkdirSync(folder);
  for (const c of many) writeFileSync(join(folder, c.name), c.bytes);
  const foldered = many.map((c) => ({ ...c, name: `folder/${c.name}` })).sort((a, b) => byPath(a.name, b.name));
  await dropFromDisk(page, cdp, [folder]);
  await checkRows(page, foldered, 5);
  await page.click("#clear");

  // The same folder picked: named by their paths below it, in their order.
  await page.setInputFiles("#pick-folder", folder);
  await checkRows(page, foldered, 5);

  // Download all, from the keyboard: one .zip of every WAVE file, and the
  // focus stays on the button.
  await page.focus("#download-all");
  const [zipDownload] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("Enter")]);
  check(
    await page.evaluate(() => document.activeElement.id === "download-all"),
    "after Download all, the focus stays on it",
  );
  const unzipped = join(work, "unzipped");
  execFileSync("unzip", ["-q", await zipDownload.path(), "-d", unzipped]);
  const expectedEntries = foldered
    .filter((c) => c.expected.status === 0)
    .map((c) => c.expected.outName)
    .sort();
  const entries = readdirSync(join(unzipped, "folder"))
    .map((n) => `folder/${n}`)
    .sort();
  check(
    JSON.stringify(entries) === JSON.stringify(expectedEntries),
    `the .zip holds ${expectedEntries.length} WAVE files: ${entries.join(" ")}`,
  );
  for (const c of foldered)
    if (c.expected.status === 0)
      check(
        Buffer.compare(readFileSync(join(unzipped, c.expected.outName)), c.expected.wave) === 0,
        `${c.name}: the .zip's WAVE file is the command line's`,
      );
  await page.click("#clear");

  // Two thousand files dropped at once, as one folder: every one converts
  // and plays, and no main-thread task takes over 200 ms meanwhile.
  const thousands = join(files, "thousands");
  mkdirSync(thousands);
  const crowd = [];
  for (let i = 0; i < 2000; i++) {
    const name = `s${String((i * 7919) % 2000).padStart(4, "0")}.sam`;
    const bytes = sample(i % 2 ? 8 : 16, 8000 + i, randomBytes(400 + (i % 50) * 2));
    writeFileSync(join(thousands, name), bytes);
    crowd.push({ name: `thousands/${name}`, bytes, plays: true });
  }
  crowd.sort((a, b) => byPath(a.name, b.name));
  // The observer must see a task it is shown, or its silence below means
  // nothing: one of the page's own tasks (a script run from outside is not).
  await page.evaluate(() =>
    setTimeout(() => {
      const start = performance.now();
      while (performance.now() - start < 120);
    }),
  );
  await page.waitForFunction(() => window.longTasks.some((d) => d >= 120), null, { timeout: 5000 }).catch(() => {});
  check(
    await page.evaluate(() => window.longTasks.some((d) => d >= 120)),
    "the long-task observer sees a task of 120 ms made to test it",
  );
  await page.evaluate(() => (window.longTasks.length = 0));
  await dropFromDisk(page, cdp, [thousands]);
  // The status is visible all along and counts up.
  await page.waitForFunction(
    () => /^Converting: \d+ of 2000 done\.$/.test(document.getElementById("status").textContent),
    null,
    { timeout: 60000, polling: 20 },
  );
  await checkRows(page, crowd, 3);
  const longTasks = await page.evaluate(() => window.longTasks);
  const longest = Math.max(0, ...longTasks);
  console.log(
    longTasks.length
      ? `2000 files: ${longTasks.length} main-thread tasks over 50 ms, the longest ${longest.toFixed(0)} ms`
      : "2000 files: no main-thread task over 50 ms",
  );
  check(longest <= 200, `2000 files: no main-thread task over 200 ms (the longest took ${longest.toFixed(0)} ms)`);
  check(
    await page.evaluate(() => document.querySelectorAll("audio").length <= 4),
    "2000 files: no more than a few players at once",
  );
  // Clear is off from the click on, so that it cannot empty the list under the .zip.
  const [crowdZip, clearWhileZipping] = await Promise.all([
    page.waitForEvent("download", { timeout: 120000 }),
    page.evaluate(() => {
      document.getElementById("download-all").click();
      return document.getElementById("clear").disabled;
    }),
  ]);
  check(clearWhileZipping, "2000 files: Clear is disabled while the .zip is made");
  const crowdDir = join(work, "crowd");
  execFileSync("unzip", ["-q", await crowdZip.path(), "-d", crowdDir]);
  check(readdirSync(join(crowdDir, "thousands")).length === crowd.length, "2000 files: the .zip holds them all");
  let same = 0;
  for (const c of crowd)
    if (Buffer.compare(readFileSync(join(crowdDir, c.expected.outName)), c.expected.wave) === 0) same++;
  check(same === crowd.length, `2000 files: ${same} of the .zip's WAVE files are the command line's`);

  check(
    (await page.evaluate(() => window.violations)).length === 0,
    `no Content-Security-Policy violation: ${await page.evaluate(() => window.violations.join(", "))}`,
  );
  const left = requests.filter((u) => u !== pageUrl && !u.startsWith("blob:null/"));
  check(left.length === 0, `no request left the page: ${left.join(" ")}`);
  check(requests.includes(pageUrl), "the page itself was seen as a request, so requests are recorded");
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
if (failures) {
  console.log(`${failures} checks failed`);
  process.exit(1);
}
console.log("the page gives what the command line gives");
