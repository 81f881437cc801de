'use strict';
// The package's tests in Node, run once through each entry point (import.test.mjs and
// require.test.cjs) on the installed package: the window's commands against the shared table,
// batch and the market calls against payoutcalc itself, errors and their kinds, typed arrays.
//
// payoutcalc on x86-64 computes markets in the x87 format, the package in binary128, so market
// figures are compared to a relative 1e-12 (the solvers stop at a residual of 1e-15) and
// iterations only in kind; texts and messages are compared byte for byte.
const { describe, test, before } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const calc = process.env.PAYOUT_CALC;
const tables = process.env.PAYOUT_TABLES;
if (!calc || !fs.existsSync(calc)) throw new Error(`no payoutcalc at '${calc}': set PAYOUT_CALC`);
if (!tables) throw new Error('PAYOUT_TABLES names the folder of the shared tables');

function payoutcalc(args, input) {
  const run = spawnSync(calc, args, { input, encoding: 'utf8', env: { ...process.env, LC_ALL: 'C' } });
  if (run.error) throw run.error;
  return run;
}

function marketJson(args) {
  const run = payoutcalc(args);
  assert.equal(run.status, 0, `payoutcalc ${args.join(' ')}: ${run.stderr}`);
  return JSON.parse(run.stdout);
}

// payoutcalc's error line for a command that fails.
function errorLine(args) {
  const run = payoutcalc(args);
  assert.notEqual(run.status, 0, `payoutcalc ${args.join(' ')} did not fail`);
  return run.stderr.trim().split('\n').at(-1);
}

function close(actual, expected, what) {
  if (Number.isNaN(expected)) return assert.ok(Number.isNaN(actual), `${what}: ${actual}, not NaN`);
  const scale = Math.max(Math.abs(expected), 1e-300);
  assert.ok(Math.abs(actual - expected) <= 1e-12 * scale, `${what}: ${actual}, payoutcalc ${expected}`);
}

function closeAll(actual, expected, what) {
  assert.equal(actual.length, expected.length, `${what}: length`);
  expected.forEach((e, i) => close(actual[i], e, `${what}[${i}]`));
}

// tests/tables/box_commands.tsv: one case a line (its header says how).
function boxTable() {
  const unescape = (f) => f.replace(/\\(t|\\)/g, (_, c) => (c === 't' ? '\t' : '\\'));
  return fs
    .readFileSync(path.join(tables, 'box_commands.tsv'), 'utf8')
    .split('\n')
    .filter((line) => line && !line.startsWith('#'))
    .map((line) => {
      const [name, command, separator, kind, output, ...args] = line.split('\t').map(unescape);
      return { name, command, separator, kind, output, args };
    });
}

// A small deterministic generator, so that a failing record can be found again.
function generator(seed) {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

// Odds x, y whose probability y / (x + y) lies next to the midpoint m above d between two
// doubles: the last two convergents of the continued fraction of (1 - m) / m with both terms
// below 2^53, one on each side, the larger scaled into [2^6, 2^7). Each comes with whether it
// lies within 2^-80 of m, relative to m, as most do (reckoned exactly, in BigInt).
function nearMidpoint(d) {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, d);
  const bits = view.getBigUint64(0);
  const e = Number(bits >> 52n) - 1022; // d = f 2^e with f in [0.5, 1)
  const mid = 2n * ((bits & (2n ** 52n - 1n)) | 2n ** 52n) + 1n; // m = mid / 2^(54 - e)
  const whole = 2n ** BigInt(54 - e);
  let [num, den] = [whole - mid, mid];
  let [h0, h1, k0, k1] = [0n, 1n, 1n, 0n];
  const pairs = [];
  while (den !== 0n) {
    const a = num / den;
    [num, den] = [den, num - a * den];
    const [h, k] = [a * h1 + h0, a * k1 + k0];
    if (h >= 2n ** 53n || k >= 2n ** 53n) break;
    [h0, h1, k0, k1] = [h1, h, k1, k];
    pairs.push([h, k]);
  }
  return pairs.slice(-2).map(([x, y]) => {
    const gap = y * whole - mid * (x + y); // (y / (x + y) - m) (x + y) 2^(54 - e)
    const near = (gap < 0n ? -gap : gap) * 2n ** 80n < mid * (x + y);
    const shift = 2 ** (7 - (x > y ? x : y).toString(2).length);
    return [Number(x) * shift, Number(y) * shift, near];
  });
}

// Records of every kind batch meets: odds with two or three decimals, targets or none, texts
// that are refused or no number, too few and too many fields, quoted fields.
function batchRecords(count, separator, delimiter) {
  const random = generator(24);
  const odds = () => (1 + random() * 9).toFixed(random() < 0.5 ? 2 : 3).replace('.', separator);
  const odd = [() => '0', () => 'abc', () => '', () => `1e39`, () => `0${separator}`, () => ' 2'];
  const lines = [];
  for (let i = 0; i < count; i++) {
    const r = random();
    let fields = [odds(), odds(), odds()];
    if (r < 0.15) fields[Math.floor(random() * 3)] = odd[Math.floor(random() * odd.length)]();
    else if (r < 0.2) fields = fields.slice(0, 2);
    else if (r < 0.25) fields.push(odds(), odds());
    if (random() < 0.4) fields.push(`0${separator}${Math.floor(800 + random() * 199)}`);
    if (random() < 0.05) fields[0] = `"${fields[0]}${delimiter}x"`;
    lines.push(fields.join(delimiter));
  }
  return lines;
}

function suite(entry, { load, PayoutError }) {
  describe(`payoutcalc through ${entry}`, () => {
    let pc;
    before(async () => {
      pc = await load();
    });

    test('load gives one module however often it is called', async () => {
      assert.equal(await load(), pc);
      assert.deepEqual(pc.METHODS, ['multiplicative', 'additive', 'power', 'shin', 'odds-ratio', 'standard-error']);
      assert.deepEqual(pc.ODDS_FORMATS, ['decimal', 'fractional', 'american', 'hongkong', 'malay', 'indonesian']);
    });

    test('the window commands give the shared table, texts and errors alike', () => {
      const rows = boxTable();
      assert.ok(rows.length > 20, 'the table is read');
      for (const { name, command, separator, kind, output, args } of rows) {
        const call = () => pc[command](...args, ...(command === 'quote' && args.length === 3 ? [undefined] : []), { separator });
        if (kind === 'ok') {
          const answer = call();
          const texts = command === 'rate' ? [answer] : command === 'convert' ? answer : [answer.rate, ...answer.odds];
          assert.equal(texts.join(' '), output, name);
        } else {
          assert.throws(call, (e) => {
            assert.ok(e instanceof PayoutError, `${name}: ${e}`);
            assert.equal(e.kind, kind, name);
            if (kind === 'refused') assert.equal(e.message, `refused: ${output} does not sort after "0"`, name);
            else assert.equal(e.message, output, name);
            return true;
          });
        }
      }
    });

    test('numbers are taken as their shortest texts, and the target defaults to the window\'s', () => {
      assert.equal(pc.rate(2.1, 3.2, 3.4), pc.rate('2.1', '3.2', '3.4'));
      assert.deepEqual(pc.quote(2.1, 3.2, 3.4), { rate: '0.9235', odds: ['2.035', '3.101', '3.295'] });
      assert.deepEqual(pc.quote('2,10', '3,20', '3,40', { separator: ',' }), { rate: '0,9235', odds: ['2,035', '3,101', '3,295'] });
      assert.deepEqual(pc.convert(0.9235, 0.895, 2.1, 3.2, 3.4), ['2.035', '3.101', '3.295']);
      // String(1e39) is "1e+39", a valid text: too large for an odds value.
      assert.throws(() => pc.rate(1e39, 2, 3), { kind: 'overflow', message: 'Floating point overflow.' });
    });

    test('batch writes what payoutcalc batch writes, byte for byte', () => {
      const cases = [
        { options: {}, args: [], separator: '.', delimiter: ',' },
        { options: { separator: ',' }, args: ['--separator', ','], separator: ',', delimiter: ';' },
        { options: { delimiter: '\t' }, args: ['--delimiter', '\t'], separator: '.', delimiter: '\t' },
      ];
      for (const { options, args, separator, delimiter } of cases) {
        const lines = batchRecords(400, separator, delimiter);
        // A byte-order mark and a header first, CRLF and empty lines among the records.
        const input = `\ufeffWin${delimiter}draw${delimiter}loss\r\n${lines.slice(0, 200).join('\r\n')}\n\n${lines.slice(200).join('\n')}`;
        const run = payoutcalc([...args, 'batch'], input);
        assert.ok(run.status === 0 || run.status === 1, run.stderr);
        assert.equal(pc.batch(input, options), run.stdout, JSON.stringify(options));
      }
      // No header: the first record is answered.
      const plain = '2.10,3.20,3.40\n';
      assert.equal(pc.batch(plain), payoutcalc(['batch'], plain).stdout);
    });

    test('batch refuses malformed CSV and bad delimiters as payoutcalc does', () => {
      const input = '2.10,3.20,3.40\n"2.10,3.20,3.40\n';
      const run = payoutcalc(['batch'], input);
      assert.equal(run.status, 2);
      assert.throws(() => pc.batch(input), (e) => e.kind === 'usage' && run.stderr.trim().endsWith(e.message));
      const delimiter = payoutcalc(['--separator', ',', '--delimiter', ',', 'batch'], '1;2;3\n');
      assert.equal(delimiter.status, 2);
      assert.throws(() => pc.batch('1;2;3\n', { separator: ',', delimiter: ',' }), (e) => e.kind === 'usage' && delimiter.stderr.trim().endsWith(e.message));
    });

    describe('markets against payoutcalc market --json', () => {
      // Odds as texts, so that both read the same values.
      const markets = [
        { name: 'three-way', odds: ['2.10', '3.20', '3.40'] },
        { name: 'two-way', odds: ['1.91', '1.91'] },
        { name: 'longshot', odds: ['1.08', '9.5', '41'] },
        { name: 'places', odds: ['2.5', '3', '4', '6', '9', '15'], winners: 2 },
        { name: 'three places', odds: ['1.5', '2.2', '3.1', '4', '5', '8', '12'], winners: 3 },
        { name: 'fractional', odds: ['5/4', '6/4', '2/1'], fmt: 'fractional' },
        { name: 'american', odds: ['-150', '+250', '+400'], fmt: 'american' },
        { name: 'hongkong', odds: ['0.8', '2.5', '3.25'], fmt: 'hongkong' },
        { name: 'malay', odds: ['-0.5', '0.9', '0.75'], fmt: 'malay' },
        { name: 'indonesian', odds: ['-1.25', '1.75', '3.1'], fmt: 'indonesian' },
      ];
      const cliArgs = (m) => [...(m.winners ? ['--winners', String(m.winners)] : []), ...(m.fmt ? ['--in', m.fmt] : [])];

      for (const m of markets) {
        test(`${m.name}: measures and every method`, () => {
          const json = marketJson(['market', '--json', ...cliArgs(m), ...m.odds]);
          const options = { winners: m.winners, fmt: m.fmt };
          const measures = pc.measures(m.odds, options);
          for (const key of ['booksum', 'payout', 'overround', 'hold']) close(measures[key], json[key], key);
          for (const expected of json.methods) {
            const call = () => pc.devig(m.odds, { ...options, method: expected.method, fullOutput: true });
            if (expected.status === 'undefined') {
              assert.throws(call, (e) => e.kind === 'market' && e.message.startsWith(`${expected.method} undefined: `));
              const nan = pc.devig(m.odds, { ...options, method: expected.method, errors: 'nan', fullOutput: true });
              assert.ok(nan.probabilities.every(Number.isNaN) && nan.status.startsWith(`${expected.method} undefined`));
              continue;
            }
            const d = call();
            const what = `${m.name}, ${expected.method}`;
            closeAll(d.probabilities, expected.probabilities, `${what} probabilities`);
            closeAll(d.fairOdds, expected.fair_odds, `${what} fair odds`);
            close(d.parameter, expected.parameter, `${what} parameter`);
            assert.equal(d.parameterName, expected.parameter_name, what);
            assert.equal(d.status, expected.status, what);
            assert.equal(d.flagged, expected.flagged.some(Boolean), what);
            assert.equal(d.iterations > 0, expected.iterations > 0, what);
            assert.ok(d.residual <= 1e-15, what);
            assert.deepEqual(pc.devig(m.odds, { ...options, method: expected.method }), d.probabilities);
          }
        });
      }

      test('a longshot that additive prices below zero is flagged, not clamped', () => {
        const d = pc.devig(['1.2', '3', '100'], { method: 'additive', fullOutput: true });
        assert.ok(d.flagged && d.probabilities.some((p) => p <= 0));
        assert.equal(d.status, 'closed form');
      });

      const repriceCases = [
        { odds: ['2.10', '3.20', '3.40'], target: '0.895' },
        { odds: ['2.10', '3.20', '3.40'], target: '0.93', round: '2' },
        { odds: ['1.5', '4.2', '7.5'], target: '0.9', round: 'ladder', mode: 'down' },
        { odds: ['1.5', '4.2', '7.5', '11'], target: '0.92', round: '3', mode: 'target' },
        { odds: ['2.5', '3', '4', '6', '9'], target: '0.88', winners: 2 },
      ];
      for (const r of repriceCases) {
        test(`reprice at ${r.target}${r.round ? `, posted to ${r.round}` : ''}: every method, decimal, American and fractional`, () => {
          for (const method of pc.METHODS) {
            const args = ['reprice', '--method', method, ...(r.winners ? ['--winners', String(r.winners)] : [])];
            if (r.round) args.push('--round', r.round, ...(r.mode ? ['--mode', r.mode] : []));
            const options = { method, winners: r.winners, round: r.round, mode: r.mode };
            const cli = payoutcalc([...args, '--json', r.target, ...r.odds]);
            if (cli.status !== 0) {
              const message = cli.stderr.trim().split('\n').at(-1);
              assert.throws(() => pc.reprice(r.odds, r.target, options), (e) => e.kind === 'market' && e.message === message);
              continue;
            }
            const json = JSON.parse(cli.stdout);
            const expected = json.outcomes.map((o) => (r.round ? Number(o.posted) : o.odds_at_target));
            closeAll(pc.reprice(r.odds, r.target, options), expected, `${method} decimal`);
            const fractional = marketJson([...args, '--json', '--out', 'fractional', r.target, ...r.odds]);
            assert.deepEqual(
              pc.reprice(r.odds, r.target, { ...options, out: 'fractional' }),
              fractional.outcomes.map((o) => (r.round ? o.posted_text : o.odds_at_target_text)),
              `${method} fractional`,
            );
            const american = marketJson([...args, '--json', '--out', 'american', r.target, ...r.odds]);
            pc.reprice(r.odds, Number(r.target), { ...options, out: 'american' }).forEach((figure, i) => {
              const o = american.outcomes[i];
              assert.ok(Math.abs(figure - Number(r.round ? o.posted_text : o.odds_at_target_text)) <= 0.005, `${method} american ${figure}`);
            });
          }
        });
      }

      test('convertOdds writes the texts payoutcalc market --out writes', () => {
        const decimals = ['1.25', '1.5', '1.91', '2', '2.035', '3.3', '12', '101'];
        for (const fmt of pc.ODDS_FORMATS.filter((f) => f !== 'decimal')) {
          const json = marketJson(['market', '--json', '--out', fmt, '--decimals', '2', ...decimals]);
          const texts = json.outcomes.map((o) => o.odds_text);
          assert.deepEqual(pc.convertOdds(decimals, 'decimal', fmt, { decimals: 2 }), texts, fmt);
          if (fmt === 'fractional') continue;
          // And back: each figure read in its format gives the odds again.
          const figures = pc.convertOdds(decimals.map(Number), 'decimal', fmt);
          closeAll(pc.convertOdds(figures, fmt, 'decimal'), decimals.map(Number), `${fmt} round trip`);
        }
        assert.equal(pc.convertOdds('5/4', 'fractional', 'decimal'), 2.25);
        assert.equal(pc.convertOdds(-150, 'american', 'decimal'), 5 / 3);
      });
    });

    test('errors carry their kind and payoutcalc\'s words', () => {
      const cases = [
        [() => pc.devig(['2', '3', '1']), 'market', errorLine(['market', '2', '3', '1'])],
        [() => pc.devig(['2', '3', '4'], { winners: 3 }), 'market', errorLine(['market', '--winners', '3', '2', '3', '4'])],
        [() => pc.measures(['2', 'x']), 'market', errorLine(['market', '2', 'x'])],
        [() => pc.devig(['7/4', '2'], { fmt: 'fractional' }), 'market', errorLine(['market', '--in', 'fractional', '7/4', '2'])],
        [() => pc.reprice(['2', '3', '4'], '0.2'), 'market', errorLine(['reprice', '0.2', '2', '3', '4'])],
        [() => pc.reprice(['2', '3', '4'], 'abc'), 'market', errorLine(['reprice', 'abc', '2', '3', '4'])],
        [() => pc.reprice(['2', '3', '4'], 0.9, { method: 'shin', winners: 2 }), 'market', errorLine(['reprice', '--method', 'shin', '--winners', '2', '0.9', '2', '3', '4'])],
        [() => pc.convertOdds('50', 'american', 'decimal'), 'market', errorLine(['market', '--in', 'american', '50', '200']).replace('outcome 1: ', '')],
        [() => pc.convertOdds(2, 'fractional', 'decimal'), 'market', 'fractional odds are texts ("5/4"), not numbers.'],
        [() => pc.devig([2, 3, 4], { method: 'x' }), 'usage', "bad value for method: 'x'"],
        [() => pc.devig([2, 3, 4], { fmt: 'roman' }), 'usage', "bad value for fmt: 'roman'"],
        [() => pc.devig([2, 3, 4], { errors: 'ignore' }), 'usage', "bad value for errors: 'ignore'"],
        [() => pc.reprice([2, 3, 4], 0.9, { round: 4 }), 'usage', "bad value for round: '4'"],
        [() => pc.devig([2, 3, 4], { winners: 1.5 }), 'usage', "bad value for winners: '1.5'"],
        [() => pc.rate(1, 2, 3, { separator: '' }), 'usage', null],
        [() => pc.rate(1, 2, 3, { separator: '7' }), 'usage', null],
      ];
      for (const [call, kind, message] of cases) {
        assert.throws(call, (e) => {
          assert.ok(e instanceof PayoutError && e instanceof Error, String(e));
          assert.equal(e.name, 'PayoutError');
          assert.equal(e.kind, kind, e.message);
          if (message !== null) assert.equal(e.message, message);
          return true;
        });
      }
    });

    test('bad types and shapes throw TypeError', () => {
      const cases = [
        () => pc.rate({}, 1, 2),
        () => pc.rate(1, 2, null),
        () => pc.quote(1, 2, 3, [0.9]),
        () => pc.rate(1, 2, 3, { separator: 44 }),
        () => pc.rate(1, 2, 3, { sep: ',' }),
        () => pc.batch(Buffer.from('2,3,4')),
        () => pc.devig('2,3,4'),
        () => pc.devig([2, [3, 4]]),
        () => pc.devig([2, 3, true]),
        () => pc.devig([[2, 3], [2, 3, 4]]),
        () => pc.devig(new Float64Array(6)),
        () => pc.devig(new Float64Array(6), { outcomes: 4 }),
        () => pc.devig(new Float32Array(6), { outcomes: 3 }),
        () => pc.devig([2, 3, 4], { outcomes: 3 }),
        () => pc.devig([2, 3, 4], { winners: '1' }),
        () => pc.devig([2, 3, 4], 'shin'),
        () => pc.reprice([2, 3, 4], null),
        () => pc.convertOdds([[2]], 'decimal', 'american'),
        () => pc.convertOdds(2, 1, 'american'),
      ];
      for (const call of cases) assert.throws(call, TypeError, call.toString());
    });

    test('no input breaks the module: every call answers or throws PayoutError or TypeError', async () => {
      const random = generator(99);
      const pick = (list) => list[Math.floor(random() * list.length)];
      const texts = ['', ' ', '0', '2.10', '1e4999', '-.', 'abc', '5/4', '-150', '\u0000', 'é', '\ud800', '2,5', '1'.repeat(300)];
      const values = [...texts, 0, -1, 1, 2.5, NaN, Infinity, -Infinity, 1e308, 5e-324, 2 ** 50, null, undefined, {}, [], true];
      const options = () => ({
        ...(random() < 0.5 ? { method: pick([...pc.METHODS, 'x', 3]) } : {}),
        ...(random() < 0.5 ? { winners: pick([0, 1, 2, 3, 1.5, -1, NaN, 2 ** 40, '1']) } : {}),
        ...(random() < 0.5 ? { fmt: pick([...pc.ODDS_FORMATS, '']) } : {}),
        ...(random() < 0.3 ? { errors: pick(['raise', 'nan', 'x']) } : {}),
        ...(random() < 0.3 ? { fullOutput: true } : {}),
      });
      const market = () => Array.from({ length: Math.floor(random() * 5) }, () => pick(values));
      const calls = [
        () => pc.rate(pick(values), pick(values), pick(values), { separator: pick(['.', ',', '', '..', 'é', 'e']) }),
        () => pc.convert(pick(values), pick(values), pick(values), pick(values), pick(values)),
        () => pc.quote(pick(values), pick(values), pick(values), pick(values)),
        () => pc.batch(Array.from({ length: 4 }, () => [pick(texts), pick(texts), pick(texts)].join(pick([',', ';', '"']))).join('\n')),
        () => pc.measures(market(), { winners: pick([1, 2]) }),
        () => pc.devig(random() < 0.5 ? market() : [market(), market()], options()),
        () => pc.devig(new Float64Array(6).map(() => pick([NaN, 0, 1.5, 2, 1e300, -3])), { ...options(), outcomes: pick([1, 2, 3]) }),
        () => pc.reprice(market(), pick(values), { ...options(), round: pick(['2', 3, 'ladder', 'none', 'x']), out: pick([...pc.ODDS_FORMATS, 'x']) }),
        () => pc.convertOdds(random() < 0.5 ? pick(values) : market(), pick(pc.ODDS_FORMATS), pick(pc.ODDS_FORMATS), { decimals: pick([undefined, 0, 2, 18, 19, -1]) }),
      ];
      for (let i = 0; i < 3000; i++) {
        try {
          pick(calls)();
        } catch (e) {
          if (!(e instanceof PayoutError) && !(e instanceof TypeError)) throw e;
        }
      }
      // And the module still answers as before.
      assert.deepEqual(pc.quote('2.10', '3.20', '3.40'), { rate: '0.9235', odds: ['2.035', '3.101', '3.295'] });
    });

    test('a Float64Array of markets gives what the arrays give, in one call', () => {
      const random = generator(7);
      for (const n of [2, 3, 5]) {
        const nested = Array.from({ length: 300 }, () => Array.from({ length: n }, () => 1.05 + random() * 12));
        const flat = new Float64Array(nested.flat());
        for (const method of pc.METHODS) {
          const options = { method, winners: 1, errors: 'nan' };
          const fromFlat = pc.devig(flat, { ...options, outcomes: n });
          assert.ok(fromFlat instanceof Float64Array && fromFlat.length === flat.length);
          assert.deepEqual(Array.from(fromFlat), pc.devig(nested, options).flat(), `${method}, ${n} outcomes`);
          const repriced = pc.reprice(flat, 0.9, { method, outcomes: n, errors: 'nan' });
          assert.deepEqual(Array.from(repriced), pc.reprice(nested, 0.9, { method, errors: 'nan' }).flat());
        }
        const measures = pc.measures(flat, { outcomes: n });
        assert.deepEqual(Array.from(measures.payout), Array.from(pc.measures(nested).payout));
        // Each market alone gives its row of the many.
        assert.deepEqual(pc.devig(nested[17], { method: 'power' }), pc.devig(nested, { method: 'power' })[17]);
      }
    });

    test('multiplicative over numbers, the short way, gives the wide values rounded, as the full output does', () => {
      // The full output goes the long way, in the library's wide type.
      const same = (flat, n, winners) => {
        const options = { outcomes: n, winners, errors: 'nan' };
        const fast = pc.devig(flat, options);
        const wide = pc.devig(flat, { ...options, fullOutput: true }).probabilities;
        for (let i = 0; i < flat.length; i++) {
          if (!Object.is(fast[i], wide[i])) {
            const at = i - (i % n);
            assert.fail(`odds ${Array.from(flat.subarray(at, at + n))}, winners ${winners}: ${fast[i]} against ${wide[i]}`);
          }
        }
      };
      const random = generator(11);
      for (const [n, winners, markets] of [[2, 1, 20000], [3, 1, 20000], [3, 2, 5000], [5, 2, 2000], [9, 4, 2000]]) {
        const flat = new Float64Array(markets * n).map(() => (random() < 0.01 ? 2 ** 50 : 1 + 10 ** (3 * random()) / 100));
        same(flat, n, winners);
      }
      // Markets whose probability lies next to a midpoint between two doubles, where only the
      // wide value tells which way it rounds.
      const targets = [0.5, 0.5 - 2 ** -54, 0.25, 0.25 - 2 ** -55, 0.125];
      for (let i = 0; i < 300; i++) targets.push(0.03 + 0.94 * random());
      const two = [], three = [], threeOfTwo = [];
      let close = 0;
      for (const d of targets) {
        for (const [x, y, near] of nearMidpoint(d)) {
          close += near;
          two.push(x, y);
          const market = [x / 2, y, y];
          const at = three.length % 3;
          three.push(...market.slice(at), ...market.slice(0, at));
        }
        // Two winners: twice the probability next to the midpoint above d / 2.
        for (const [x, y] of nearMidpoint(d / 2)) if (x > 2) threeOfTwo.push(x / 2, y, y);
      }
      assert.ok(close > two.length / 4, `${close} of ${two.length / 2} within 2^-80 of a midpoint`);
      same(new Float64Array(two), 2, 1);
      same(new Float64Array(three), 3, 1);
      same(new Float64Array(threeOfTwo), 3, 2);
    });

    test('errors: "nan" answers the other markets and says why in status', () => {
      const flat = new Float64Array([2.1, 3.2, 3.4, 2.0, 0.5, 3.0, 1.9, 3.5, 4.1]);
      assert.throws(() => pc.devig(flat, { outcomes: 3 }), (e) => e.kind === 'market' && e.market === 1);
      const d = pc.devig(flat, { outcomes: 3, errors: 'nan', fullOutput: true });
      assert.ok(d.probabilities.subarray(3, 6).every(Number.isNaN));
      assert.deepEqual(Array.from(d.probabilities.subarray(6)), pc.devig([1.9, 3.5, 4.1]));
      assert.deepEqual(d.status, ['closed form', "outcome 2: decimal odds '0.5' are not above 1.", 'closed form']);
      assert.ok(Number.isNaN(d.parameter[1]) && d.iterations[1] === 0 && d.flagged[1] === false);
      const texts = pc.reprice([[2.1, 3.2, 3.4], [2, 0.5, 3]], 0.9, { out: 'fractional', errors: 'nan' });
      assert.deepEqual(texts[1], [null, null, null]);
      assert.equal(texts[0].length, 3);
    });
  });
}

module.exports = { suite };
