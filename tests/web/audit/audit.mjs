// Lighthouse on both pages of the built site, as a phone and as a desktop: the four scores and
// the layout shift of each (bash scripts/web.sh --audit). The site folder and the browser are
// found as the browser tests find them.
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import * as chromeLauncher from 'chrome-launcher';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { findChromium, startServer } from '../site.mjs';

const PAGES = [
  ['calculator', ''],
  ['market', 'market.html?odds=Home=2.10,Draw=3.20,Away=3.40&target=0.95'],
];
const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];

const server = await startServer();
const profile = mkdtempSync(path.join(os.tmpdir(), 'payout-audit-'));
const flags = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
// Chromium will not start as root without it; nobody else needs it.
if (process.getuid?.() === 0) flags.push('--no-sandbox');
const chrome = await chromeLauncher.launch({ chromePath: findChromium(), chromeFlags: flags, userDataDir: profile });
let failed = false;
try {
  console.log('page        form      perf  a11y  best   seo  layout-shift');
  for (const [name, address] of PAGES) {
    for (const [form, config] of [['mobile', undefined], ['desktop', desktopConfig]]) {
      const run = await lighthouse(`${server.url}${address}`, { port: chrome.port, output: 'json', logLevel: 'error', onlyCategories: CATEGORIES }, config);
      const { categories, audits } = run.lhr;
      const score = (c) => String(Math.round((categories[c].score ?? 0) * 100)).padStart(4);
      const shift = audits['cumulative-layout-shift'].numericValue;
      console.log(`${name.padEnd(11)} ${form.padEnd(8)} ${CATEGORIES.map(score).join('  ')}  ${shift.toFixed(3)}`);
      // What keeps a score below 100, so that it can be mended or named.
      for (const c of ['accessibility', 'best-practices']) {
        for (const ref of categories[c].auditRefs) {
          const audit = audits[ref.id];
          if (ref.weight > 0 && audit.score !== null && audit.score < 1) {
            const where = (audit.details?.items ?? []).map((i) => i.node?.selector ?? i.source?.url ?? i.url ?? '').filter(Boolean);
            console.log(`    ${c}: ${ref.id} ${where.length ? `(${where.join(', ')})` : ''}`);
          }
        }
      }
      if (run.lhr.runtimeError) {
        console.log(`    ${run.lhr.runtimeError.code}: ${run.lhr.runtimeError.message}`);
        failed = true;
      }
    }
  }
} finally {
  await chrome.kill();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
process.exitCode = failed ? 1 : 0;
