// The npm package's figures, each against its baseline measured in the same run:
//   node bench.mjs TARBALL [--brief]
// run in a project where the tarball is installed (scripts/bench.sh makes one):
//   devig multiplicative on 1 M three-way markets in one call (a Float64Array), markets a second
//   the same against the same closed form in plain JavaScript over the same array
//   the packed size of the tarball
import { statSync } from 'node:fs';
import { load } from 'payoutcalc';

const [tarball, ...flags] = process.argv.slice(2);
if (!tarball) {
  console.error('usage: node bench.mjs TARBALL [--brief]');
  process.exit(2);
}
const brief = flags.includes('--brief');
const markets = brief ? 10_000 : 1_000_000;
const rounds = brief ? 1 : 10;

// Odds as a book prices them: three outcomes with a margin of 3 to 10 %.
const odds = new Float64Array(markets * 3);
let seed = 21;
const random = () => {
  seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
  return seed / 2 ** 32;
};
for (let m = 0; m < markets; m++) {
  const p = [0.2 + random() * 0.5, 0.1 + random() * 0.3, 0.1 + random() * 0.3];
  const total = p.reduce((a, b) => a + b) / (1.03 + random() * 0.07);
  for (let i = 0; i < 3; i++) odds[m * 3 + i] = total / p[i];
}

// p = (1 / o) / sum of 1 / o, in doubles: what a JavaScript program would write.
function plainDevig(o, n) {
  const out = new Float64Array(o.length);
  for (let at = 0; at < o.length; at += n) {
    let sum = 0;
    for (let i = 0; i < n; i++) sum += 1 / o[at + i];
    for (let i = 0; i < n; i++) out[at + i] = 1 / o[at + i] / sum;
  }
  return out;
}

// The best of a few rounds of each, after one to warm up, the two taking turns so that both see
// the same load of a shared machine.
function rates(...runs) {
  const best = runs.map(() => Infinity);
  for (const run of runs) run();
  for (let r = 0; r < rounds; r++) {
    runs.forEach((run, i) => {
      const start = process.hrtime.bigint();
      run();
      best[i] = Math.min(best[i], Number(process.hrtime.bigint() - start) / 1e9);
    });
  }
  return best.map((seconds) => markets / seconds);
}

const pc = await load();
const [ours, plain] = rates(
  () => pc.devig(odds, { outcomes: 3 }),
  () => plainDevig(odds, 3),
);
const size = statSync(tarball).size;
const million = (x) => `${(x / 1e6).toFixed(2)} M`;
console.log(`devig multiplicative, ${markets} three-way markets in one call (Float64Array), Node ${process.versions.node}: ${million(ours)} markets/s (goal >= 5 M)`);
console.log(`  against plain JavaScript's closed form in doubles over the same array (${million(plain)} markets/s): ${(ours / plain).toFixed(2)}x (goal >= 0.5x)`);
console.log(`packed tarball: ${(size / 1024).toFixed(0)} KB (goal <= 400 KB), ${(size / 409600).toFixed(2)}x the limit`);
