// The market workbench (market.html) in Chromium: its cells against payoutcalc's for the same
// markets and options, the URL as the whole state, errors beside their fields, and the phone
// layout. payoutcalc comes from PAYOUT_CALC, else build/src/cli/payoutcalc.
//
// payoutcalc on x86-64 computes in the x87 format, the page in binary128: the last digits of
// the two differ, so the cells are compared as both round them, on markets that hold no
// decimal ties, and iterations and residuals (which depend on the precision) only in kind.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { layoutShiftOfLoad, openSite, siteDir } from './site.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const calc = process.env.PAYOUT_CALC ?? path.resolve(here, '../../build/src/cli/payoutcalc');
if (!existsSync(calc)) throw new Error(`no payoutcalc at ${calc}: build it or set PAYOUT_CALC`);
const shots = path.join(siteDir, '..', 'screenshots');

let site;
before(async () => {
  site = await openSite();
});
after(async () => {
  await site?.close();
});

// The query of a view, written as the page writes it.
const query = (q) => Object.entries(q).map(([k, v]) => `${k}=${encodeURIComponent(v)}`).join('&');

async function open(q, options = {}) {
  const page = await site.browser.newPage({ viewport: { width: 1280, height: 900 }, ...options });
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('request', (request) => {
    if (!request.url().startsWith(site.url)) problems.push(`request outside the site: ${request.url()}`);
  });
  await page.goto(`${site.url}market.html?${query(q)}`);
  await page.waitForSelector('body[data-ready="true"]');
  page.problems = problems;
  return page;
}

const rows = (page, selector) =>
  page.$$eval(`${selector} tr`, (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));

// payoutcalc's answer: its JSON, or its exit status and last line of standard error.
function payoutcalc(...args) {
  const run = spawnSync(calc, args, { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C' } });
  const lines = run.stderr.split('\n').filter((l) => l && !l.startsWith('Usage:') && !l.startsWith('Payout rate') && !l.startsWith('The odds at'));
  return { status: run.status, json: run.status === 0 ? JSON.parse(run.stdout) : null, message: lines.at(-1)?.replace(/^payoutcalc: /, '') };
}

// The options of a view as payoutcalc takes them.
const OPTIONS = ['winners', 'in', 'out', 'decimals', 'method', 'round', 'mode'];
const MARKET_OPTIONS = new Set(['winners', 'in', 'out', 'decimals']);
function cliArgs(q, which) {
  const opts = OPTIONS.filter((o) => q[o] !== undefined && (which === 'reprice' || MARKET_OPTIONS.has(o)));
  const items = q.odds.split(',');
  return [which, ...opts.flatMap((o) => [`--${o}`, q[o]]), ...(which === 'reprice' ? [q.target] : []), ...items];
}

// A JSON number's exact value, digits × 10^exp, rounded as %.*Lf and %.*Lg round it (half up:
// the cases hold no ties).
function decimal(text) {
  const m = /^(-?)(\d+)(?:\.(\d+))?(?:e([+-]?\d+))?$/i.exec(String(text));
  assert.ok(m, `not a number: ${text}`);
  const frac = m[3] ?? '';
  return { negative: m[1] === '-', digits: BigInt(m[2] + frac), exp: Number(m[4] ?? 0) - frac.length };
}
function units({ digits, exp }, places) {
  const shift = exp + places;
  if (shift >= 0) return digits * 10n ** BigInt(shift);
  const unit = 10n ** BigInt(-shift);
  return digits / unit + (2n * (digits % unit) >= unit ? 1n : 0n);
}
function written(negative, n, places) {
  let s = n.toString().padStart(places + 1, '0');
  if (places > 0) s = `${s.slice(0, -places)}.${s.slice(-places)}`;
  return negative && n !== 0n ? `-${s}` : s;
}
function fixed(text, places, scale = 0) {
  const d = decimal(text);
  d.exp += scale;
  return written(d.negative, units(d, places), places);
}
function general(text, precision = 6) {
  const d = decimal(text);
  if (d.digits === 0n) return '0';
  let x = d.digits.toString().length - 1 + d.exp;
  let n = units(d, precision - 1 - x);
  if (n.toString().length > precision) n = units(d, precision - 1 - ++x);
  const sign = d.negative ? '-' : '';
  if (x < -4 || x >= precision) {
    const s = n.toString();
    const mantissa = `${s[0]}.${s.slice(1)}`.replace(/\.?0+$/, '');
    return `${sign}${mantissa}e${x < 0 ? '-' : '+'}${String(Math.abs(x)).padStart(2, '0')}`;
  }
  const places = precision - 1 - x;
  return `${sign}${written(false, n, places).replace(/(\.\d*?)0+$/, '$1').replace(/\.$/, '')}`;
}
const SYMBOLS = { 'S/k': 'Σ/k', lambda: 'λ' };
const parameter = (r) => (r.status === 'undefined' ? 'undefined' : `${SYMBOLS[r.parameter_name] ?? r.parameter_name} ${general(r.parameter)}`);

// The tables payoutcalc's JSON says the page must show.
function expectedMarket(q, json) {
  const decimals = Number(q.decimals ?? 3);
  const odds = (value, text) => ((q.out ?? 'decimal') === 'decimal' ? fixed(value, decimals) : text ?? '–');
  const m = json.methods;
  const defined = (c) => c.status !== 'undefined';
  const table = [['', 'market', ...m.map((c) => c.method)], ['fair odds']];
  json.outcomes.forEach((o, i) => {
    table.push([o.name, odds(o.odds, o.odds_text), ...m.map((c) => {
      if (!defined(c)) return '–';
      return c.flagged[i] ? '–!' : odds(c.fair_odds[i], c.fair_odds_text?.[i]);
    })]);
  });
  table.push(['fair probability']);
  json.outcomes.forEach((o, i) => {
    table.push([o.name, fixed(o.implied, 6), ...m.map((c) => (defined(c) ? fixed(c.probabilities[i], 6) + (c.flagged[i] ? '!' : '') : '–'))]);
  });
  table.push(['parameter', '', ...m.map(parameter)]);
  const percent = (v) => `(${fixed(v, 2, 2)}%)`;
  const measures = [
    [fixed(json.booksum, 6), ''],
    [fixed(json.payout, 6), percent(json.payout)],
    [fixed(json.overround, 6), percent(json.overround)],
    [fixed(json.hold, 6), percent(json.hold)],
  ];
  return { table, measures };
}

function expectedReprice(q, json, market) {
  const decimals = Number(q.decimals ?? 3);
  const decimal = (q.out ?? 'decimal') === 'decimal';
  const odds = (value, text) => (decimal ? fixed(value, decimals) : text ?? '–');
  const fair = market.methods.find((c) => c.method === json.method);
  const head = ['', 'odds', 'fair odds', `at ${fixed(json.target, 4)}`];
  if (json.grid) head.push(`${json.grid === 'ladder' ? 'ladder' : `grid ${json.grid}dp`}, ${json.mode}`);
  const table = [head, ...json.outcomes.map((o, i) => {
    const p = Number(o.fair_probability);
    const row = [o.name, odds(o.odds, o.odds_text), p > 0 && p < 1 ? odds(fair.fair_odds[i], o.fair_odds_text) : '–!',
      odds(o.odds_at_target, o.odds_at_target_text)];
    if (json.grid) row.push(decimal ? o.posted : o.posted_text ?? '–');
    return row;
  })];
  // The payout of the odds at the target is the target, to far more than six decimals.
  const payout = ['payout', fixed(json.payout, 6), '1.000000', fixed(json.target, 6)];
  if (json.grid) payout.push(fixed(json.posted_payout, 6));
  table.push(payout, ['parameter', '', parameter(json.fair), parameter(json)]);
  return {
    table,
    title: `${json.method} at payout ${fixed(json.target, 6)} (the market's is ${fixed(json.payout, 6)})`,
  };
}

// Iterations depend on the precision; that a method is solved or not does not.
function assertIterations(shown, methods) {
  methods.forEach((c, k) => {
    const cell = shown[k];
    if (c.status === 'undefined') assert.equal(cell, '–', c.method);
    else if (c.iterations === 0) assert.equal(cell, '0', c.method);
    else assert.match(cell, /^[1-9]\d*$/, c.method);
  });
}

const VIEWS = [
  { odds: 'Home=2.10,Draw=3.20,Away=3.40', target: '0.95', method: 'power', round: 'ladder' },
  { odds: 'Home=2.10,Draw=3.20,Away=3.40', target: '0.95', method: 'shin', round: 'ladder', mode: 'target' },
  // Two winners: Shin's model is undefined.
  { odds: '1.20,1.60,2.60,4.00', winners: '2', target: '0.97', method: 'odds-ratio', round: '2', mode: 'down' },
  { odds: '5/4,9/4,11/5', in: 'fractional', out: 'fractional', target: '0.90', method: 'odds-ratio', round: '2', mode: 'down' },
  // Payout above 1: a sure gain, and Shin's model undefined.
  { odds: 'A=2.10,B=4.00,C=4.50', target: '0.98', method: 'additive', round: '3' },
  // Flagged probabilities, and fair odds no fraction can hold.
  { odds: '1.50,1.999,1.01,3.00,1.005', out: 'fractional', target: '0.9' },
  { odds: '3.5,4.2,5.5,7,9,11,15,21,34,51', out: 'american', decimals: '2', target: '0.93', method: 'standard-error', round: '3' },
  { odds: 'Home=-120,Draw=+250,Away=+400', in: 'american', out: 'malay', target: '0.95', method: 'power', round: 'ladder', mode: 'target' },
];

describe('the numbers are payoutcalc\'s', () => {
  for (const q of VIEWS) {
    test(query(q), async () => {
      const market = payoutcalc(...cliArgs(q, 'market'), '--json');
      const reprice = payoutcalc(...cliArgs(q, 'reprice'), '--json');
      assert.equal(market.status, 0, market.message);
      assert.equal(reprice.status, 0, reprice.message);
      const page = await open(q);
      try {
        const want = expectedMarket(q, market.json);
        const shown = await rows(page, '#methods');
        const iterations = shown.find((r) => r[0] === 'iterations');
        assert.deepEqual(shown.slice(0, want.table.length), want.table);
        assertIterations(iterations.slice(2), market.json.methods);
        assert.deepEqual((await rows(page, '#measures')).map((r) => r.slice(2)), want.measures);

        const gain = market.json.sure_gain;
        assert.equal(await page.isVisible('#sure-gain'), gain !== null);
        if (gain) {
          const stakes = (await rows(page, '#sure-gain table')).map((r) => r[1]);
          assert.deepEqual(stakes, [...gain.stakes, gain.total_stake, gain.gain].map((v) => fixed(v, 6)));
        }

        const r = expectedReprice(q, reprice.json, market.json);
        assert.equal(await page.textContent('#reprice-title'), r.title);
        const table = await rows(page, '#reprice');
        assert.deepEqual(table.slice(0, r.table.length), r.table);
        assert.match(table.at(-1).slice(2).join(' '), /^\d+ \d+$/);

        // One bar an outcome and defined method, its length in proportion to the probability.
        const bars = await page.$$eval('#chart rect[data-method]', (rs) =>
          rs.map((b) => ({ method: b.dataset.method, outcome: Number(b.dataset.outcome), width: b.getBBox().width })));
        const defined = market.json.methods.filter((c) => c.status !== 'undefined');
        assert.equal(bars.length, defined.length * market.json.outcomes.length);
        // A bar too short to see is drawn at half a pixel.
        const scale = bars.filter((b) => b.width > 2)
          .map((b) => b.width / Math.abs(defined.find((c) => c.method === b.method).probabilities[b.outcome]));
        assert.ok(Math.max(...scale) / Math.min(...scale) < 1.01, `bar lengths ${scale}`);
        assert.deepEqual(page.problems, []);
      } finally {
        await page.close();
      }
    });
  }
});

// Each bad field gets a message beside it, and no other field one: an option's in the page's
// words with what it allows, else payoutcalc's after the field's name.
const OPTION_WORDS = {
  winners: '胜出数须为 1 以上、小于结果数的整数 · Winners: a whole number from 1 to one less than the outcomes',
  decimals: '小数位 0–12 · Decimals: a whole number from 0 to 12',
  out: '输出格式须为其中之一 · Odds out: one of decimal, fractional, american, hongkong, malay, indonesian',
  method: '方法须为其中之一 · Method: one of multiplicative, additive, power, shin, odds-ratio, standard-error',
};
const FIELD_NAMES = { odds: '赔率', target: '目标赔付率', winners: '胜出数', method: '方法', round: '取整' };
const BAD = [
  [{ odds: 'Home=2.10,Draw=abc' }, 'odds', ['market', 'Home=2.10', 'Draw=abc']],
  [{ odds: '5/4,9/4,0/3', in: 'fractional' }, 'odds', ['market', '--in', 'fractional', '5/4', '9/4', '0/3']],
  [{ odds: '2.10,1.00,3.40' }, 'odds', ['market', '2.10', '1.00', '3.40']],
  [{ winners: '0' }, 'winners', ['market', '--winners', '0', '2', '3']],
  [{ odds: '2,3,4', winners: '3' }, 'winners', ['market', '--winners', '3', '2', '3', '4']],
  [{ decimals: '19' }, 'decimals', ['market', '--decimals', '19', '2', '3']],
  [{ out: 'roman' }, 'out', ['market', '--out', 'roman', '2', '3']],
  [{ target: 'abc' }, 'target', ['reprice', 'abc', '2', '3']],
  [{ odds: '2,3,4', target: '0.2' }, 'target', ['reprice', '0.2', '2', '3', '4']],
  [{ method: 'foo' }, 'method', ['reprice', '--method', 'foo', '0.95', '2', '3']],
  [{ odds: '1.2,1.6,2.6,4', winners: '2', method: 'shin' }, 'method', ['reprice', '--winners', '2', '--method', 'shin', '0.95', '1.2', '1.6', '2.6', '4']],
  [{ odds: '1.005,30,40', round: '2', mode: 'down' }, 'round', ['reprice', '--round', '2', '--mode', 'down', '0.95', '1.005', '30', '40']],
];

describe('a bad field gets a message beside it', () => {
  for (const [q, field, args] of BAD) {
    test(`${field}: ${query(q)}`, async () => {
      const cli = payoutcalc(...args);
      assert.notEqual(cli.status, 0);
      const expected = cli.message.startsWith('bad value for --') ? OPTION_WORDS[field] : `${FIELD_NAMES[field]}有误 · ${cli.message}`;
      const page = await open({ target: '0.95', ...q });
      try {
        const errors = await page.$$eval('.error[id$="-error"]:not([hidden])', (ps) => ps.map((p) => [p.id, p.textContent]));
        assert.deepEqual(errors, [[`${field}-error`, expected]]);
        assert.equal(await page.getAttribute(`#${field}`, 'aria-invalid'), 'true');
        // Only what the bad field feeds is withheld: the market stands beside a repricing error.
        const marketField = ['odds', 'winners', 'in', 'out', 'decimals'].includes(field);
        assert.equal(await page.isVisible('#market-view'), !marketField);
        assert.equal(await page.isVisible('#reprice-view'), false);
        assert.deepEqual(page.problems, []);
      } finally {
        await page.close();
      }
    });
  }
});

describe('the URL is the view', () => {
  test('a link fills the form; keys edit it, the URL follows, and the new link shows the same', async () => {
    const page = await open({ odds: 'Home=2.10,Draw=3.20,Away=3.40', target: '0.95', method: 'power', round: 'ladder' });
    try {
      const form = () => page.$$eval('form [id]', (cs) => Object.fromEntries(cs.filter((c) => 'value' in c).map((c) => [c.id, c.value])));
      assert.deepEqual(await form(), {
        odds: 'Home=2.10,Draw=3.20,Away=3.40', winners: '1', in: 'decimal', out: 'decimal', decimals: '3',
        target: '0.95', method: 'power', round: 'ladder', mode: 'nearest',
      });
      await page.evaluate(() => { window.sameDocument = true; });

      await page.click('#target');
      await page.keyboard.press('Control+A');
      await page.keyboard.type('0.93');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.getElementById('reprice-title').textContent.startsWith('power at payout 0.930000'));
      await page.focus('#mode');
      await page.keyboard.press('ArrowDown');
      await page.waitForFunction(() => document.querySelector('#reprice th:last-child').textContent === 'ladder, down');
      await page.click('#odds');
      await page.keyboard.press('Control+End');
      await page.keyboard.type(',Other=x');
      await page.waitForSelector('#odds-error:not([hidden])');
      assert.equal(await page.textContent('#odds-error'), "赔率有误 · outcome 4: decimal odds 'x' are not a number.");
      // The last good results stay, marked as out of date.
      assert.deepEqual(await page.evaluate(() => [...['market-view', 'reprice-view'].map((id) => [document.getElementById(id).checkVisibility(), document.getElementById(id).classList.contains('stale')]), document.getElementById('summary').textContent]),
        [[true, true], [true, true], '3 outcomes, 1 winner; πᵢ = 1/oᵢ']);
      mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: path.join(shots, 'market-out-of-date.png') });
      await page.keyboard.press('Backspace');
      await page.keyboard.type('12');
      await page.waitForSelector('#odds-error', { state: 'hidden' });
      assert.equal(await page.textContent('#summary'), '4 outcomes, 1 winner; πᵢ = 1/oᵢ');
      assert.equal(await page.$$eval('.stale, .stale-note:not([hidden])', (e) => e.length), 0);
      assert.equal(await page.evaluate(() => window.sameDocument), true, 'Enter reloaded the page');

      const url = page.url();
      assert.equal(new URL(url).search, '?odds=Home=2.10,Draw=3.20,Away=3.40,Other=12&target=0.93&method=power&round=ladder&mode=down');
      const again = await site.browser.newPage({ viewport: { width: 1280, height: 900 } });
      try {
        await again.goto(url);
        await again.waitForSelector('body[data-ready="true"]');
        const tables = async (p) => Promise.all(['#measures', '#methods', '#reprice'].map((s) => rows(p, s)));
        assert.deepEqual(await tables(again), await tables(page));
        assert.deepEqual(await again.$$eval('form [id]', (cs) => cs.filter((c) => 'value' in c).map((c) => c.value)),
          await page.$$eval('form [id]', (cs) => cs.filter((c) => 'value' in c).map((c) => c.value)));
      } finally {
        await again.close();
      }
      assert.deepEqual(page.problems, []);
    } finally {
      await page.close();
    }
  });

  test('American odds keep their sign through the link', async () => {
    const page = await open({ odds: '-120,+250,+400', in: 'american', target: '0.95' });
    try {
      assert.equal(await page.inputValue('#odds'), '-120,+250,+400');
      await page.click('#target');
      await page.keyboard.press('End');
      await page.keyboard.type('5');
      await page.waitForFunction(() => window.location.search.includes('target=0.955'));
      assert.match(page.url(), /odds=-120,%2B250,%2B400/);
      const again = await open(Object.fromEntries(new URL(page.url()).searchParams));
      try {
        assert.equal(await again.inputValue('#odds'), '-120,+250,+400');
        assert.deepEqual(await rows(again, '#reprice'), await rows(page, '#reprice'));
      } finally {
        await again.close();
      }
    } finally {
      await page.close();
    }
  });
});

test('once the site\'s worker holds it, a link opens offline', async () => {
  const context = await site.browser.newContext({ viewport: { width: 1280, height: 900 } });
  try {
    const page = await context.newPage();
    await page.goto(`${site.url}market.html`);
    await page.waitForSelector('body[data-ready="true"]');
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
    });
    await context.setOffline(true);
    await page.goto(`${site.url}market.html?odds=2.5,2.5&target=0.9&round=2`);
    await page.waitForSelector('body[data-ready="true"]');
    assert.deepEqual((await rows(page, '#reprice')).at(-3), ['payout', '1.250000', '1.000000', '0.900000', '0.900000']);
  } finally {
    await context.close();
  }
});

describe('on screens', () => {
  const q = { odds: 'Home=2.10,Draw=3.20,Away=3.40', target: '0.95', method: 'power', round: 'ladder' };

  test('at desktop size the methods stand side by side', async () => {
    const page = await open(q);
    try {
      assert.ok(await page.isVisible('#methods'));
      assert.equal(await page.isVisible('#method-cards'), false);
      mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: path.join(shots, 'market-desktop.png'), fullPage: true });
    } finally {
      await page.close();
    }
  });

  test('at 390 × 844 nothing scrolls sideways, inputs are 16 px, taps edit the market', async () => {
    const page = await open(q, { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    try {
      assert.equal(await page.isVisible('#methods'), false);
      assert.equal(await page.locator('#method-cards .card').count(), 4);
      const fits = () => page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);
      assert.ok(await fits(), 'the page scrolls sideways');
      const small = await page.$$eval('input, select, textarea', (cs) =>
        cs.filter((c) => parseFloat(getComputedStyle(c).fontSize) < 16).map((c) => c.id));
      assert.deepEqual(small, []);

      await page.tap('#odds');
      await page.keyboard.press('Control+End');
      await page.keyboard.type(',Longshot=41');
      await page.waitForFunction(() => document.getElementById('summary').textContent.startsWith('4 outcomes'));
      assert.equal(await page.locator('#method-cards .card').count(), 5);
      assert.ok(await fits(), 'the page scrolls sideways with four outcomes');
      mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: path.join(shots, 'market-phone.png'), fullPage: true });

      const back = page.locator('#back');
      assert.equal(await back.getAttribute('href'), './');
      assert.match(await back.textContent(), /赔付率工具/);
      await back.tap();
      await page.waitForURL(site.url);
      assert.deepEqual(page.problems, []);
    } finally {
      await page.close();
    }
  });
});

describe('holding still, long names and sharing', () => {
  for (const [name, options] of [
    ['phone', { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 }],
    ['desktop', { viewport: { width: 1350, height: 940 } }],
  ]) {
    test(`the page does not jump as it loads (${name})`, async () => {
      const shift = await layoutShiftOfLoad(site.browser, `${site.url}market.html?${query({ odds: 'Home=2.10,Draw=3.20,Away=3.40', target: '0.95' })}`,
        options, 'payout-market.wasm', 'body[data-ready="true"]');
      assert.ok(shift <= 0.05, `layout shift ${shift}`);
    });
  }

  const labels = (page) =>
    page.$$eval('#chart text.label', (ts) => ts.map((t) => {
      const box = t.getBBox();
      return { shown: t.firstChild.textContent, title: t.querySelector('title')?.textContent ?? null, left: box.x };
    }));

  test('outcome names stand whole in the chart, or shortened with the whole name as a tooltip', async () => {
    const long = 'Real Club Deportivo de La Coruña Sociedad Anónima Deportiva first team';
    const q = { odds: `曼彻斯特联足球俱乐部=2.10,Manchester United=3.20,${long}=3.40`, target: '0.95' };
    // A phone has room for the first two only; a desktop for all three.
    for (const [options, shortened] of [[{ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true }, true], [{}, false]]) {
      const page = await open(q, options);
      try {
        const [cjk, latin, longest] = await labels(page);
        assert.deepEqual([cjk.shown, cjk.title, latin.shown, latin.title], ['曼彻斯特联足球俱乐部', null, 'Manchester United', null]);
        if (shortened) {
          assert.ok(longest.shown.endsWith('…') && long.startsWith(longest.shown.slice(0, -1)), longest.shown);
          assert.equal(longest.title, long);
        } else {
          assert.deepEqual([longest.shown, longest.title], [long, null]);
        }
        for (const label of [cjk, latin, longest]) assert.ok(label.left >= 0, `${label.shown} starts at ${label.left}`);
        mkdirSync(shots, { recursive: true });
        await page.locator('#chart').screenshot({ path: path.join(shots, `market-chart-names-${shortened ? 'phone' : 'desktop'}.png`) });
        assert.deepEqual(page.problems, []);
      } finally {
        await page.close();
      }
    }
  });

  test('a log scale shows the long shots, and the link keeps it', async () => {
    const page = await open({ odds: 'Fav=1.05,Mid=15,Long=200', target: '0.95' });
    try {
      const longBar = () => page.$eval('#chart rect[data-method="multiplicative"][data-outcome="2"]', (r) => r.getBBox().width);
      const linear = await longBar();
      await page.selectOption('#scale', 'log');
      await page.waitForFunction(() => document.querySelector('#chart svg').getAttribute('aria-label').endsWith('log scale'));
      const log = await longBar();
      assert.ok(log > 10 * linear, `long shot ${linear}px linear, ${log}px log`);
      mkdirSync(shots, { recursive: true });
      await page.locator('#chart').screenshot({ path: path.join(shots, 'market-chart-log.png') });
      assert.match(page.url(), /[?&]scale=log/);
      const again = await open(Object.fromEntries(new URL(page.url()).searchParams));
      try {
        assert.equal(await again.inputValue('#scale'), 'log');
      } finally {
        await again.close();
      }
    } finally {
      await page.close();
    }
  });

  test('the copy-link button puts the view\'s address on the clipboard', async () => {
    const context = await site.browser.newContext();
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.url });
    const page = await context.newPage();
    await page.goto(`${site.url}market.html?${query({ odds: 'A=2,B=2.5', target: '0.9' })}`);
    await page.waitForSelector('body[data-ready="true"]');
    await page.click('#copy-link');
    await page.waitForFunction(() => document.getElementById('share-status').textContent !== '');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), page.url());
    assert.match(await page.textContent('#share-status'), /^链接已复制/);
    await context.close();
  });

  test('the page refuses two outcomes of one name and more decimals than it offers', async () => {
    const rows = [
      [{ odds: 'Home=2.10,Home=3.20,Away=3.40' }, 'odds', "赔率有误：结果名称“Home”重复 · Odds: the outcome name 'Home' is given twice"],
      [{ decimals: '13' }, 'decimals', OPTION_WORDS.decimals],
    ];
    for (const [q, field, message] of rows) {
      const page = await open({ odds: 'Home=2.10,Draw=3.20,Away=3.40', target: '0.95', ...q });
      try {
        const errors = await page.$$eval('.error[id$="-error"]:not([hidden])', (ps) => ps.map((p) => [p.id, p.textContent]));
        assert.deepEqual(errors, [[`${field}-error`, message]]);
        assert.equal(await page.isVisible('#market-view'), false);
      } finally {
        await page.close();
      }
    }
    const twelve = await open({ odds: 'Home=2.10,Draw=3.20,Away=3.40', target: '0.95', decimals: '12' });
    try {
      assert.equal(await twelve.isVisible('#market-view'), true);
    } finally {
      await twelve.close();
    }
  });
});
