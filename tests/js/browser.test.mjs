// The installed package in Debian's Chromium: a page imports it as an ES module (an import map
// names the package's browser entry, as a bundler's "browser" condition would pick it), and its
// answers are Node's. The server and the browser are the web tests' own (tests/web/site.mjs,
// with Playwright from that folder's lockfile), found from PAYOUT_JS_TOOLS (tests/js).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { load, PayoutError } from 'payoutcalc';

const site = path.join(process.env.PAYOUT_JS_TOOLS ?? '.', '..', 'web', 'site.mjs');
const { startServer, launchBrowser } = await import(pathToFileURL(site));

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

let server;
let browser;
before(async () => {
  writeFileSync('answers.mjs', script);
  writeFileSync('index.html', page);
  server = await startServer(process.cwd());
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

test('a page imports the package as an ES module and gets the answers Node gets', async () => {
  const tab = await browser.newPage();
  const problems = [];
  tab.on('pageerror', (error) => problems.push(error.message));
  tab.on('requestfailed', (request) => problems.push(`failed: ${request.url()}`));
  await tab.goto(`${server.url}index.html`);
  await tab.waitForFunction(() => document.body.dataset.answers || document.body.dataset.failure);
  const failure = await tab.evaluate(() => document.body.dataset.failure);
  assert.equal(failure, undefined);
  const inPage = JSON.parse(await tab.evaluate(() => document.body.dataset.answers));
  const { answers } = await import(path.resolve('answers.mjs'));
  assert.deepEqual(inPage, await answers({ load, PayoutError }));
  assert.deepEqual(inPage.quote, { rate: '0.9235', odds: ['2.035', '3.101', '3.295'] });
  assert.deepEqual(inPage.error, { isPayoutError: true, kind: 'convert', message: "'abc' is not a valid floating point value." });
  assert.deepEqual(problems, []);
  await tab.close();
});
