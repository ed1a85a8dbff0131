// Prints the colours of a swatch exchange file as ase-utils decodes it, one
// JSON line per colour: {name, model, color, type}.
//   node decode.js FILE.ase
const fs = require('fs');
const ase = require('ase-utils');
const decoded = ase.decode(fs.readFileSync(process.argv[2]));
for (const c of decoded.colors) {
  const values = c.color.map((v) => Math.round(v * 1000) / 1000);
  console.log(JSON.stringify({ name: c.name, model: c.model, color: values, type: c.type }));
}
