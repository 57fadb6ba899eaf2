// The page: lists the files picked or dropped, hands them to the worker,
// which converts them with the core, and shows each result in a row.
// WASM_BASE64, WORKER_SOURCE and fflate come before this in the same script.
"use strict";

const wasm = Uint8Array.from(atob(WASM_BASE64), (c) => c.charCodeAt(0));

// The output name comes from the core too; this instance of it only forms names.
const namer = WebAssembly.instantiate(wasm, {
  quarnel: { read: () => 0, write: () => 0, print() {} },
}).then(({ instance }) => {
  const core = instance.exports;
  core._initialize();
  return (name) => {
    const encoded = new TextEncoder().encode(name);
    new Uint8Array(core.memory.buffer, core.quarnel_name_buffer(encoded.length), encoded.length).set(encoded);
    const ptr = core.quarnel_output_name();
    return new TextDecoder().decode(new Uint8Array(core.memory.buffer, ptr, core.quarnel_name_size()));
  };
});

const worker = new Worker(URL.createObjectURL(new Blob([WORKER_SOURCE], { type: "text/javascript" })));
worker.postMessage({ type: "start", wasm });

const rowsList = document.getElementById("rows");
const status = document.getElementById("status");
const downloadAll = document.getElementById("download-all");
const clear = document.getElementById("clear");

let nextId = 0;
const rows = new Map(); // id -> row state
let pending = 0;

function element(tag, attributes = {}, text) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

function baseName(path) {
  return path.slice(path.lastIndexOf("/") + 1);
}

function showStatus() {
  const all = [...rows.values()];
  const failed = all.filter((r) => r.status === 1).length;
  const done = all.filter((r) => r.status !== undefined).length;
  if (all.length === 0) status.textContent = "No files yet.";
  else if (pending > 0) status.textContent = `Converting: ${done} of ${all.length} done.`;
  else status.textContent = `${all.length} ${all.length === 1 ? "file" : "files"}: ${done - failed} converted, ${failed} failed.`;
  downloadAll.disabled = pending > 0 || done - failed === 0;
  clear.disabled = pending > 0 || all.length === 0;
}

// `name` is the file's name, or its path below the folder that was picked or
// dropped: what one would type after `quarnel` in the folder above.
async function addFile(file, name) {
  const nameOf = await namer;
  const id = nextId++;
  const output = nameOf(name);
  const li = element("li", { class: "row", id: `row-${id}` });
  const heading = element("h3");
  heading.append(element("span", { class: "input" }, name), " → ", element("span", { class: "output" }, output));
  const progress = element("progress", { max: String(Math.max(file.size, 1)), value: "0", "aria-label": `Converting ${name}` });
  li.append(heading, progress);
  rowsList.append(li);
  rows.set(id, { li, progress, name, output });
  pending++;
  showStatus();
  worker.postMessage({ type: "convert", id, file, name });
}

function plural(n, one, many) {
  return `${n.toLocaleString("en")} ${n === 1 ? one : many}`;
}

function seconds(bytes, bytesPerSample, rate) {
  return rate === 0 ? null : Math.floor(bytes / bytesPerSample) / rate;
}

function formatSeconds(s) {
  return s === null ? "none (rate 0)" : `${s.toFixed(3)} s`;
}

// Where players take the WAVE file differently: see the README's table.
function notes(f) {
  const n = [];
  if (f.width === 0) n.push("Width 0: the WAVE file says 0 bits per sample, and almost all players refuse it.");
  else if (f.width !== 8 && f.width !== 16)
    n.push(`Width ${f.width}: the WAVE file says ${f.width} bits per sample with one byte a sample; only some players (GStreamer) decode it right, most play noise at the wrong length. This browser may not play it.`);
  if (f.rate === 0) n.push("Rate 0: most players refuse it.");
  if (f.declaredLength > f.dataLength)
    n.push(`The header declares ${plural(f.declaredLength, "byte", "bytes")} of samples, but only ${plural(f.dataLength, "byte follows", "bytes follow")}: most players stop at the end of the data, some report the declared duration.`);
  else if (f.declaredLength < f.dataLength)
    n.push(`The header declares ${plural(f.declaredLength, "byte", "bytes")} of samples, but ${plural(f.dataLength, "byte follows", "bytes follow")}: players stop at the declared length and never play the rest.`);
  return n;
}

function drawWaveform(canvas, { low, high }) {
  const g = canvas.getContext("2d");
  const w = canvas.width;
  const h = canvas.height;
  g.fillStyle = "#f3f1ea";
  g.fillRect(0, 0, w, h);
  g.fillStyle = "#7a8088";
  g.fillRect(0, h / 2, w, 1);
  g.fillStyle = "#1f4e79";
  const y = (v) => h / 2 - (v / 32768) * (h / 2);
  const step = w / low.length;
  for (let c = 0; c < low.length; c++) {
    const top = y(high[c]);
    g.fillRect(c * step, top, Math.max(step, 1), Math.max(y(low[c]) - top, 1));
  }
}

function finish(m) {
  const row = rows.get(m.id);
  if (!row) return;
  pending--;
  row.status = m.status;
  row.progress.value = row.progress.max;
  row.progress.remove();
  const li = row.li;
  li.dataset.ms = m.milliseconds.toFixed(1);
  if (m.status !== 0) {
    li.classList.add("failed");
    li.append(element("p", { class: "message" }, ""));
    li.lastChild.append(element("samp", {}, m.err.replace(/\n$/, "")));
    li.classList.add("done");
    showStatus();
    return;
  }
  const f = m.figures;
  li.append(element("p", { class: "summary" }));
  li.lastChild.append(element("samp", {}, m.out.replace(/\n$/, "")));

  const dl = element("dl", { class: "figures" });
  const figure = (term, value) => dl.append(element("dt", {}, term), element("dd", {}, value));
  const declared = seconds(f.declaredLength, f.bytesPerSample, f.rate);
  figure("Duration", formatSeconds(declared));
  if (f.dataLength !== f.declaredLength)
    figure("Duration of the data", formatSeconds(seconds(f.dataLength, f.bytesPerSample, f.rate)));
  figure("Sample rate", `${f.rate.toLocaleString("en")} Hz`);
  figure("Width", plural(f.width, "bit", "bits"));
  figure("Declared length", plural(f.declaredLength, "byte", "bytes"));
  figure("Data after the header", plural(f.dataLength, "byte", "bytes"));
  li.append(dl);

  const n = notes(f);
  if (n.length) {
    const ul = element("ul", { class: "notes", "aria-label": "How players take this file" });
    for (const text of n) ul.append(element("li", {}, text));
    li.append(ul);
  }

  const canvas = element("canvas", { width: "600", height: "80", role: "img", "aria-label": `Waveform of ${row.output}` });
  drawWaveform(canvas, m.waveform);
  const url = URL.createObjectURL(m.wave);
  row.url = url;
  row.wave = m.wave;
  const audio = element("audio", { controls: "", preload: "metadata", src: url, "aria-label": `Play ${row.output}` });
  const link = element("a", { href: url, download: baseName(row.output), class: "download" }, `Download ${baseName(row.output)}`);
  link.append(element("span", { class: "size" }, ` (${plural(m.wave.size, "byte", "bytes")})`));
  const media = element("div", { class: "media" });
  media.append(audio, link);
  li.append(canvas, media);
  li.classList.add("done");
  showStatus();
}

worker.onmessage = (event) => {
  const m = event.data;
  if (m.type === "progress") {
    const row = rows.get(m.id);
    if (row) row.progress.value = m.done;
  } else if (m.type === "done") {
    finish(m);
  }
};
worker.onerror = (event) => {
  status.textContent = `The converter stopped: ${event.message}`;
};

function addFiles(list) {
  for (const file of list) addFile(file, file.webkitRelativePath || file.name);
}

for (const id of ["pick-files", "pick-folder"]) {
  const input = document.getElementById(id);
  input.addEventListener("change", () => {
    addFiles(input.files);
    input.value = "";
  });
}

// Dropped folders are walked where the browser gives their entries.
async function entryFiles(entry, out) {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    out.push({ file, name: entry.fullPath.replace(/^\//, "") });
  } else if (entry.isDirectory) {
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (batch.length === 0) break;
      for (const e of batch) await entryFiles(e, out);
    }
  }
}

const drop = document.getElementById("drop");
drop.addEventListener("dragover", (event) => {
  event.preventDefault();
  drop.classList.add("over");
});
drop.addEventListener("dragleave", () => drop.classList.remove("over"));
drop.addEventListener("drop", async (event) => {
  event.preventDefault();
  drop.classList.remove("over");
  const items = [...event.dataTransfer.items];
  const entries = items.map((i) => (i.webkitGetAsEntry ? i.webkitGetAsEntry() : null));
  if (entries.some((e) => e === null)) {
    addFiles(event.dataTransfer.files);
    return;
  }
  const found = [];
  for (const e of entries) await entryFiles(e, found);
  for (const { file, name } of found) addFile(file, name);
});

// One .zip of every WAVE file, in the order of the rows; a later file of
// the same output name replaces an earlier one, as a later run does.
async function zipAll() {
  const waves = new Map();
  for (const row of rows.values()) if (row.status === 0) waves.set(row.output, row.wave);
  const parts = [];
  const zipped = new Promise((resolve, reject) => {
    const zip = new fflate.Zip((err, chunk, final) => {
      if (err) return reject(err);
      parts.push(new Blob([chunk]));
      if (final) resolve(new Blob(parts, { type: "application/zip" }));
    });
    (async () => {
      for (const [name, wave] of waves) {
        const entry = new fflate.ZipPassThrough(name);
        zip.add(entry);
        const reader = wave.stream().getReader();
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          entry.push(value);
        }
        entry.push(new Uint8Array(0), true);
      }
      zip.end();
    })().catch(reject);
  });
  return zipped;
}

downloadAll.addEventListener("click", async () => {
  downloadAll.disabled = true;
  status.textContent = "Making the .zip…";
  try {
    const zip = await zipAll();
    const a = element("a", { href: URL.createObjectURL(zip), download: "quarnel-wave-files.zip" });
    document.body.append(a);
    a.click();
    a.remove();
    showStatus();
  } catch (e) {
    status.textContent = `The .zip could not be made: ${e}`;
  }
  downloadAll.disabled = false;
});

clear.addEventListener("click", () => {
  for (const row of rows.values()) if (row.url) URL.revokeObjectURL(row.url);
  rows.clear();
  rowsList.replaceChildren();
  showStatus();
});
