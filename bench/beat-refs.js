// Runs the npm beat tracker music-tempo on a raw 32-bit float mono file at 44.1 kHz and prints
// its tempo, then its beats, one a line. NODE_PATH must reach the package.
const fs = require("fs");
const MusicTempo = require("music-tempo");
const bytes = fs.readFileSync(process.argv[2]);
const audio = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
const mt = new MusicTempo(audio);
console.log(mt.tempo);
for (const b of mt.beats)
    console.log(b);
