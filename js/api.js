// The package's calls over the WebAssembly module: the checks of argument types and shapes
// (TypeError), the arrays of markets copied into the module's memory and back, and the
// module's failures thrown as PayoutError. build.mjs puts this text into each entry point after
// the line that defines createCore, the module's loader.

/** A failure of a call: `kind` says which, the message is the window's or payoutcalc's. */
class PayoutError extends Error {
  constructor(kind, message, market) {
    super(message);
    this.name = 'PayoutError';
    this.kind = kind;
    // The index of the market that failed, in a call over many.
    if (market !== undefined) this.market = market;
  }
}

function fail(answer) {
  if (answer.kind !== undefined) throw new PayoutError(answer.kind, answer.message, answer.market);
  return answer;
}

function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value) && !ArrayBuffer.isView(value);
}

// The options object of a call: absent, or an object with only the names the call knows.
function readOptions(options, known, call) {
  if (options === undefined || options === null) return {};
  if (!isPlainObject(options)) throw new TypeError(`${call}: the options must be an object`);
  for (const name of Object.keys(options)) {
    if (!known.includes(name)) throw new TypeError(`${call}: unknown option '${name}'`);
  }
  return options;
}

function optionalText(value, name, call) {
  if (value === undefined || value === null) return undefined;
  if (typeof value !== 'string') throw new TypeError(`${call}: ${name} must be a string`);
  return value;
}

function optionalNumber(value, name, call) {
  if (value === undefined || value === null) return undefined;
  if (typeof value !== 'number') throw new TypeError(`${call}: ${name} must be a number`);
  return value;
}

// A box's text: a string as it is, a number as its shortest round-trip text.
function boxText(value, name, call) {
  if (typeof value === 'string') return value;
  if (typeof value === 'number') return String(value);
  throw new TypeError(`${call}: ${name} must be a string or a number`);
}

// JavaScript writes numbers with a point, whatever the machine's locale.
const separatorOf = (options, call) => optionalText(options.separator, 'separator', call) ?? '.';

// The markets of a call: one (an array of odds), many (an array of equal arrays), or many in
// one Float64Array of `outcomes` odds each. Odds are numbers or texts.
function readMarkets(odds, outcomes, call) {
  if (odds instanceof Float64Array) {
    if (!Number.isInteger(outcomes) || outcomes < 1) {
      throw new TypeError(`${call}: a Float64Array of markets needs { outcomes: n }, a whole number above 0`);
    }
    if (odds.length % outcomes !== 0) {
      throw new TypeError(`${call}: ${odds.length} odds are not markets of ${outcomes} outcomes`);
    }
    return { shape: 'flat', markets: odds.length / outcomes, outcomes, values: odds };
  }
  if (outcomes !== undefined) throw new TypeError(`${call}: outcomes goes with a Float64Array only`);
  if (!Array.isArray(odds)) {
    throw new TypeError(`${call}: the odds must be an array, an array of arrays or a Float64Array`);
  }
  if (odds.length > 0 && odds.every(Array.isArray)) {
    const n = odds[0].length;
    if (odds.some((m) => m.length !== n)) throw new TypeError(`${call}: the markets differ in size`);
    return { shape: 'nested', markets: odds.length, outcomes: n, values: odds.flat() };
  }
  return { shape: 'one', markets: 1, outcomes: odds.length, values: odds };
}

function checkOdds(values, call) {
  for (const v of values) {
    if (typeof v !== 'number' && typeof v !== 'string') {
      throw new TypeError(`${call}: odds must be numbers or strings`);
    }
  }
}

function makeApi(core) {
  const names = core.names();
  const METHODS = Object.freeze(names.methods);
  const ODDS_FORMATS = Object.freeze(names.formats);

  // Each call's option names: the terminal command's options by their keywords in its option
  // table, and the package's own, so that a name cannot drift from the terminal's.
  const PACKAGE_OPTIONS = ['errors', 'fullOutput'];
  const optionNames = (...list) => {
    for (const name of list) {
      if (!names.options.includes(name) && !PACKAGE_OPTIONS.includes(name)) {
        throw new Error(`payoutcalc: '${name}' is no option of the terminal command's table`);
      }
    }
    return list;
  };
  const BOX_OPTIONS = optionNames('separator');
  const BATCH_OPTIONS = optionNames('separator', 'delimiter');
  const MEASURES_OPTIONS = optionNames('winners', 'fmt', 'outcomes');
  const DEVIG_OPTIONS = optionNames('method', 'winners', 'fmt', 'errors', 'fullOutput', 'outcomes');
  const REPRICE_OPTIONS = optionNames('method', 'winners', 'fmt', 'out', 'round', 'mode', 'errors', 'outcomes');
  const CONVERT_ODDS_OPTIONS = optionNames('decimals');

  function rate(win, draw, loss, options) {
    const o = readOptions(options, BOX_OPTIONS, 'rate');
    const texts = [boxText(win, 'win', 'rate'), boxText(draw, 'draw', 'rate'), boxText(loss, 'loss', 'rate')];
    return fail(core.rate(...texts, separatorOf(o, 'rate'))).texts[0];
  }

  function convert(rateText, target, win, draw, loss, options) {
    const o = readOptions(options, BOX_OPTIONS, 'convert');
    const texts = [['rate', rateText], ['target', target], ['win', win], ['draw', draw], ['loss', loss]].map(
      ([name, v]) => boxText(v, name, 'convert'),
    );
    return fail(core.convert(...texts, separatorOf(o, 'convert'))).texts;
  }

  function quote(win, draw, loss, target, options) {
    // The options may come in the target's place.
    if (options === undefined && isPlainObject(target)) [target, options] = [undefined, target];
    const o = readOptions(options, BOX_OPTIONS, 'quote');
    const separator = separatorOf(o, 'quote');
    const texts = [boxText(win, 'win', 'quote'), boxText(draw, 'draw', 'quote'), boxText(loss, 'loss', 'quote')];
    // The window's initial target, written with the separator in use.
    const targetText = target === undefined || target === null ? `0${separator}895` : boxText(target, 'target', 'quote');
    const [rateText, ...odds] = fail(core.quote(...texts, targetText, separator)).texts;
    return { rate: rateText, odds };
  }

  function batch(csvText, options) {
    const o = readOptions(options, BATCH_OPTIONS, 'batch');
    if (typeof csvText !== 'string') throw new TypeError('batch: the records must be a string of CSV text');
    const delimiter = optionalText(o.delimiter, 'delimiter', 'batch') ?? '';
    return fail(core.batch(csvText, separatorOf(o, 'batch'), delimiter)).text;
  }

  // One call into the module over markets: numbers go into its memory as doubles, odds that
  // are not all numbers as texts (a number among them as String() writes it). With `outLength`, the module writes that many numbers into its memory for `take` to copy
  // out before the memory is freed; else `take` gets the answer alone.
  function run(op, call, m, request, outLength = 0, take = (answer) => answer) {
    const values = m.shape === 'flat' ? m.values : Array.from(m.values);
    if (m.shape !== 'flat') checkOdds(values, call);
    const numeric = m.shape === 'flat' || values.every((v) => typeof v === 'number');
    const req = { op, markets: m.markets, outcomes: m.outcomes };
    for (const [key, value] of Object.entries(request)) if (value !== undefined) req[key] = value;
    const pointers = [];
    const alloc = (doubles) => {
      const pointer = core._malloc(Math.max(doubles, 1) * 8);
      if (!pointer) throw new RangeError(`${call}: not enough memory for ${doubles} numbers`);
      pointers.push(pointer);
      return pointer;
    };
    try {
      if (numeric) {
        req.values = alloc(values.length);
        core.HEAPF64.set(values, req.values / 8);
      } else {
        req.texts = values.map(String);
      }
      if (outLength) req.outAt = alloc(outLength);
      const answer = fail(core.markets(req));
      // Read the memory only now: it may have grown, and moved, during the call.
      const out = outLength ? core.HEAPF64.subarray(req.outAt / 8, req.outAt / 8 + outLength) : null;
      return take(answer, out);
    } finally {
      for (const pointer of pointers) core._free(pointer);
    }
  }

  // Values of `width` a market in the shape the odds came in.
  function shaped(m, flat, width) {
    if (m.shape === 'flat') return flat;
    const rows = [];
    for (let i = 0; i < m.markets; i++) rows.push(Array.from(flat.slice(i * width, (i + 1) * width)));
    return m.shape === 'one' ? rows[0] : rows;
  }

  // Texts of markets that got no answer come back empty: null here.
  const texts = (list) => list.map((t) => (t === '' ? null : t));

  function marketRequest(o, call) {
    const winners = optionalNumber(o.winners, 'winners', call);
    return { winners, fmt: optionalText(o.fmt, 'fmt', call) };
  }

  function measures(odds, options) {
    const call = 'measures';
    const o = readOptions(options, MEASURES_OPTIONS, call);
    const m = readMarkets(odds, o.outcomes, call);
    const r = run('measures', call, m, marketRequest(o, call));
    const one = (values) => (m.shape === 'one' ? values[0] : values);
    return { booksum: one(r.booksum), payout: one(r.payout), overround: one(r.overround), hold: one(r.hold) };
  }

  function devig(odds, options) {
    const call = 'devig';
    const o = readOptions(options, DEVIG_OPTIONS, call);
    const full = Boolean(o.fullOutput);
    const method = optionalText(o.method, 'method', call);
    const request = { ...marketRequest(o, call), method, errors: optionalText(o.errors, 'errors', call), full };
    const m = readMarkets(odds, o.outcomes, call);
    const n = m.outcomes;
    // The probabilities straight from the module's memory into a new array: set() on a new
    // array, as slice() of the module's memory takes many times as long in V8.
    const r = run('devig', call, m, request, m.markets * n, (answer, out) => {
      const into = new Float64Array(out.length);
      into.set(out);
      answer.probabilities = into;
      return answer;
    });
    const probabilities = shaped(m, r.probabilities, n);
    if (!full) return probabilities;
    const one = m.shape === 'one';
    const flagged = [];
    for (let i = 0; i < m.markets; i++) flagged.push(r.flagged.subarray(i * n, (i + 1) * n).some((f) => f === 1));
    return {
      probabilities,
      fairOdds: shaped(m, r.fairOdds, n),
      parameter: one ? r.parameter[0] : r.parameter,
      parameterName: names.parameters[METHODS.indexOf(method ?? 'multiplicative')],
      iterations: one ? r.iterations[0] : r.iterations,
      residual: one ? r.residual[0] : r.residual,
      flagged: one ? flagged[0] : flagged,
      status: one ? r.status[0] : r.status,
    };
  }

  function reprice(odds, target, options) {
    const call = 'reprice';
    const o = readOptions(options, REPRICE_OPTIONS, call);
    if (typeof target !== 'number' && typeof target !== 'string') {
      throw new TypeError(`${call}: the target must be a number or a string`);
    }
    const round = typeof o.round === 'number' ? String(o.round) : optionalText(o.round, 'round', call);
    const request = {
      ...marketRequest(o, call),
      target,
      method: optionalText(o.method, 'method', call),
      out: optionalText(o.out, 'out', call),
      round,
      mode: optionalText(o.mode, 'mode', call),
      errors: optionalText(o.errors, 'errors', call),
    };
    const m = readMarkets(odds, o.outcomes, call);
    const r = run('reprice', call, m, request);
    return shaped(m, r.texts ? texts(r.texts) : r.figures, m.outcomes);
  }

  function convertOdds(values, src, dst, options) {
    const call = 'convertOdds';
    const o = readOptions(options, CONVERT_ODDS_OPTIONS, call);
    const decimals = optionalNumber(o.decimals, 'decimals', call);
    if (typeof src !== 'string' || typeof dst !== 'string') {
      throw new TypeError(`${call}: the formats must be strings`);
    }
    const one = typeof values === 'number' || typeof values === 'string';
    const list = one ? [values] : values;
    if (!(list instanceof Float64Array) && !Array.isArray(list)) {
      throw new TypeError(`${call}: the values must be a number, a string, an array or a Float64Array`);
    }
    if (Array.isArray(list) && list.some(Array.isArray)) throw new TypeError(`${call}: the values must be flat`);
    // Each value on its own, as a market of one.
    const m = { shape: list instanceof Float64Array ? 'flat' : 'list', markets: list.length, outcomes: 1, values: list };
    const r = run('convert', call, m, { src, dst, decimals });
    const answer = r.texts ? texts(r.texts) : m.shape === 'flat' ? r.figures : Array.from(r.figures);
    return one ? answer[0] : answer;
  }

  return Object.freeze({ rate, convert, quote, batch, METHODS, ODDS_FORMATS, measures, devig, reprice, convertOdds });
}

let loading;

/** Loads the WebAssembly module once; every call after the first gives the same promise. */
function load() {
  if (!loading) {
    loading = createCore().then(makeApi, (error) => {
      loading = undefined;
      throw error;
    });
  }
  return loading;
}
