// The installed package in Debian's Chromium: a page imports it as an ES module (an import map
// names the package's browser entry, as a bundler's "browser" condition would pick it), and its
// answers are Node's. Playwright comes from PAYOUT_JS_TOOLS (tests/js, with its lockfile); the
// browser from PAYOUT_CHROMIUM, else the chromium on PATH.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { load } from 'payoutcalc';

const tools = createRequire(path.join(process.env.PAYOUT_JS_TOOLS ?? '.', 'package.json'));
const { chromium } = tools('playwright-core');

const browserEntry = JSON.parse(readFileSync('node_modules/payoutcalc/package.json', 'utf8')).exports['.'].browser;

// What the page computes, and Node computes the same way.
const script = `
export async function answers(payoutcalc) {
  const pc = await payoutcalc.load();
  let error = null;
  try {
    pc.rate('abc', '3', '4');
  } catch (e) {
    error = { isPayoutError: e instanceof payoutcalc.PayoutError, kind: e.kind, message: e.message };
  }
  return {
    quote: pc.quote('2.10', '3.20', '3.40'),
    devig: Array.from(pc.devig(new Float64Array([2.1, 3.2, 3.4, 1.5, 4.2, 7.5]), { outcomes: 3, method: 'shin' })),
    reprice: pc.reprice(['5/4', '6/4', '2/1'], 0.9, { fmt: 'fractional', out: 'fractional', round: 'ladder' }),
    batch: pc.batch('2,10;3,20;3,40\\n0;1;2\\n', { separator: ',' }),
    error,
  };
}
`;

const page = `<!doctype html>
<meta charset="utf-8">
<title>payoutcalc in a page</title>
<script type="importmap">{ "imports": { "payoutcalc": "./node_modules/payoutcalc/${browserEntry.replace('./', '')}" } }</script>
<script type="module">
  import * as payoutcalc from 'payoutcalc';
  import { answers } from './answers.mjs';
  answers(payoutcalc).then(
    (a) => { document.body.dataset.answers = JSON.stringify(a); },
    (e) => { document.body.dataset.failure = String(e && e.stack || e); },
  );
</script>
<body></body>
`;

function findChromium() {
  if (process.env.PAYOUT_CHROMIUM) return process.env.PAYOUT_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // not this one
    }
  }
  throw new Error("no chromium on PATH: install Debian's chromium or set PAYOUT_CHROMIUM");
}

let server;
let browser;
let url;
before(async () => {
  writeFileSync('answers.mjs', script);
  writeFileSync('index.html', page);
  server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const port = await new Promise((resolve, reject) => {
    let seen = '';
    const onData = (chunk) => {
      seen += chunk;
      const match = /port (\d+)/.exec(seen);
      if (match) resolve(Number(match[1]));
    };
    server.stdout.on('data', onData);
    server.stderr.on('data', onData);
    server.on('exit', (code) => reject(new Error(`http.server ended with ${code}: ${seen}`)));
  });
  url = `http://127.0.0.1:${port}/index.html`;
  browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});
after(async () => {
  await browser?.close();
  server?.kill();
});

test('a page imports the package as an ES module and gets the answers Node gets', async () => {
  const tab = await browser.newPage();
  const problems = [];
  tab.on('pageerror', (error) => problems.push(error.message));
  tab.on('requestfailed', (request) => problems.push(`failed: ${request.url()}`));
  await tab.goto(url);
  await tab.waitForFunction(() => document.body.dataset.answers || document.body.dataset.failure);
  const failure = await tab.evaluate(() => document.body.dataset.failure);
  assert.equal(failure, undefined);
  const inPage = JSON.parse(await tab.evaluate(() => document.body.dataset.answers));
  const { answers } = await import(path.resolve('answers.mjs'));
  assert.deepEqual(inPage, await answers({ load, PayoutError: (await import('payoutcalc')).PayoutError }));
  assert.deepEqual(inPage.quote, { rate: '0.9235', odds: ['2.035', '3.101', '3.295'] });
  assert.deepEqual(inPage.error, { isPayoutError: true, kind: 'convert', message: "'abc' is not a valid floating point value." });
  assert.deepEqual(problems, []);
  await tab.close();
});
