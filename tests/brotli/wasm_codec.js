// Runs the independent codec on whole files:
//   node wasm_codec.js MODULE_DIR compress|decompress INPUT OUTPUT [QUALITY]
// Exits 1 with the codec's message when it refuses the input.
const [moduleDir, mode, input, output, quality] = process.argv.slice(2);
const codec = require(moduleDir);
const fs = require('fs');
const data = fs.readFileSync(input);
try {
  const result = mode === 'compress'
    ? codec.compress(data, quality === undefined ? {} : { quality: Number(quality) })
    : codec.decompress(data);
  fs.writeFileSync(output, result);
} catch (e) {
  process.stderr.write(String(e) + '\n');
  process.exit(1);
}
