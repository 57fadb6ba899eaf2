// node toolchain_speed.mjs file.wasm...: converts 64 MiB of 8-bit and of 16-bit samples
// from memory with each module, 9 rounds in alternating order; prints medians.
import { readFileSync } from "node:fs";
const mods = process.argv.slice(2).map((p) => ({ p, m: new WebAssembly.Module(readFileSync(p)) }));
function sample(width, mib) {
  const n = mib << 20,
    b = new Uint8Array(16 + n);
  b.set([90, 69, 86, 79, n & 255, (n >> 8) & 255, (n >> 16) & 255, n >>> 24, 0x44, 0xac, 0, 0, width, 0, 0, 0]);
  for (let i = 16; i < b.length; i++) b[i] = (i * 2654435761) >>> 24;
  return b;
}
function convert(mod, file, f = file) {
  let pos = 0,
    out = 0;
  let mem = null;
  const inst = new WebAssembly.Instance(mod, {
    quarnel: {
      read(p, n) {
        const k = Math.min(n, file.length - pos);
        new Uint8Array(mem.buffer, p, k).set(file.subarray(pos, pos + k));
        pos += k;
        return k;
      },
      write(p, n) {
        out += new Uint8Array(mem.buffer, p, n).slice().length;
        return 1;
      },
      print() {},
    },
    wasi_snapshot_preview1: {
      proc_exit() {
        throw new Error("exit");
      },
    },
  });
  mem = inst.exports.memory;
  inst.exports._initialize();
  const t = process.hrtime.bigint();
  const e = inst.exports;
  const nb = e.quarnel_name_buffer(5);
  new Uint8Array(mem.buffer, nb, 5).set([97, 46, 115, 97, 109]);
  if (e.quarnel_convert(f.length) !== 0) throw new Error("status");
  if (out !== 44 + f.length - 16) throw new Error(`${out} bytes written`);
  return Number(process.hrtime.bigint() - t) / 1e6;
}
for (const w of [8, 16]) {
  const f = sample(w, 64);
  const times = mods.map(() => []);
  for (let r = 0; r < 9; r++) {
    const order = r % 2 ? [...mods.keys()].reverse() : [...mods.keys()];
    for (const i of order) times[i].push(convert(mods[i].m, f));
  }
  const med = (a) => a.sort((x, y) => x - y)[a.length >> 1];
  console.log(`64 MiB ${w}-bit: ` + mods.map((m, i) => `${m.p} ${med(times[i]).toFixed(1)} ms`).join(", "));
}
