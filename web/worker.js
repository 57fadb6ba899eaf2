// The page's worker: runs the conversion core, compiled to WebAssembly, on
// one File at a time. The core asks for the next bytes of the file, read
// here synchronously a slice at a time; each block of the WAVE file it
// writes becomes a Blob of its own, so that the WAVE file is a Blob of
// blocks and no copy of it stays in this worker's memory.
"use strict";

let core = null; // the module's exports
let job = null; // the conversion under way

const reader = new FileReaderSync();
const utf8 = new TextEncoder();
const text = new TextDecoder();

function bytes(ptr, size) {
  return new Uint8Array(core.memory.buffer, ptr, size);
}

const imports = {
  quarnel: {
    read(ptr, size) {
      const end = Math.min(job.file.size, job.position + size);
      if (end <= job.position) return 0;
      let slice;
      try {
        slice = new Uint8Array(reader.readAsArrayBuffer(job.file.slice(job.position, end)));
      } catch (e) {
        return -1; // the file went away, or the browser could not read it
      }
      bytes(ptr, slice.length).set(slice);
      job.position += slice.length;
      const now = Date.now();
      if (now - job.reported > 100) {
        job.reported = now;
        postMessage({ type: "progress", id: job.id, done: job.position, total: job.file.size });
      }
      return slice.length;
    },
    write(ptr, size) {
      job.parts.push(new Blob([bytes(ptr, size).slice()]));
      return 1;
    },
    print(stream, ptr, size) {
      job.printed[stream === 1 ? "out" : "err"] += text.decode(bytes(ptr, size));
    },
  },
};

// Puts `name` into the core's name buffer.
function setName(name) {
  const encoded = utf8.encode(name);
  bytes(core.quarnel_name_buffer(encoded.length), encoded.length).set(encoded);
}

const figureNames = ["hasHeader", "declaredLength", "rate", "width", "bytesPerSample", "dataLength", "dataLengthHigh"];

function convert(id, file, name) {
  const started = performance.now();
  job = { id, file, position: 0, reported: 0, parts: [], printed: { out: "", err: "" } };
  setName(name);
  const status = core.quarnel_convert(file.size);
  const figures = {};
  figureNames.forEach((key, i) => (figures[key] = core.quarnel_figure(i)));
  figures.dataLength += figures.dataLengthHigh * 2 ** 32;
  delete figures.dataLengthHigh;
  const columns = core.quarnel_waveform_columns();
  const low = new Int16Array(columns);
  const high = new Int16Array(columns);
  for (let c = 0; c < columns; c++) {
    low[c] = core.quarnel_waveform(c, 0);
    high[c] = core.quarnel_waveform(c, 1);
  }
  const wave = new Blob(job.parts, { type: "audio/wav" });
  const printed = job.printed;
  job = null;
  postMessage({
    type: "done",
    id,
    status,
    out: printed.out,
    err: printed.err,
    figures,
    waveform: { low, high },
    wave,
    milliseconds: performance.now() - started,
  });
}

let ready = null; // the module, once compiled

onmessage = async (event) => {
  const m = event.data;
  if (m.type === "start") {
    ready = WebAssembly.instantiate(m.wasm, imports).then(({ instance }) => {
      core = instance.exports;
      core._initialize();
    });
  } else if (m.type === "convert") {
    await ready; // the files picked while it compiles wait for it, in order
    convert(m.id, m.file, m.name);
  }
};
