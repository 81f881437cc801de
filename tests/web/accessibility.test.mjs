// Both pages under axe-core: no serious or critical finding, but for the one the window's own
// colours make (its hint line, black on teal, as the layout stores it).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { AxeBuilder } from '@axe-core/playwright';
import { openSite } from './site.mjs';

let site;
before(async () => {
  site = await openSite();
});
after(async () => {
  await site?.close();
});

// The hint line keeps the window's colours: 4.39:1 where the rule asks for 4.5.
const windowColours = ({ rule, target }) => rule === 'color-contrast' && target === '#Label9';

async function findings(url, options, ready, prepare = async () => {}) {
  const context = await site.browser.newContext(options);
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector(ready);
  await prepare(page);
  const results = await new AxeBuilder({ page }).analyze();
  await context.close();
  return results.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .flatMap((v) => v.nodes.map((n) => ({ rule: v.id, target: n.target.join(' ') })));
}

// The calculator after 计算 over these box texts, once `shown` is there.
const computed = (boxes, shown) => async (page) => {
  await page.evaluate((texts) => {
    for (const [id, text] of Object.entries(texts)) document.getElementById(id).value = text;
  }, boxes);
  await page.click('#Button1');
  await page.waitForSelector(shown);
};

const screens = [
  ['desktop', { viewport: { width: 1280, height: 900 } }],
  ['phone', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
];

describe('axe-core', () => {
  for (const [name, options] of screens) {
    test(`the calculator (${name}), with a result and with a refused compute`, async () => {
      const found = await findings(site.url, options, 'html[data-state=ready]',
        computed({ Edit1: '2.10', Edit2: '3.20', Edit3: '', Edit4: '0.9235' }, '#Edit3[aria-invalid=true]'));
      assert.deepEqual(found.filter((f) => !windowColours(f)), []);
      // The one finding left is the hint line's, which the README names.
      assert.ok(found.length <= 1, JSON.stringify(found));
    });

    test(`the market workbench (${name})`, async () => {
      // With results, and with a field gone wrong over them.
      const found = await findings(`${site.url}market.html?odds=Home=2.10,Draw=3.20,Away=3.40&target=0.95&round=ladder`, options, 'body[data-ready="true"]', async (page) => {
        await page.click('#odds');
        await page.keyboard.press('Control+End');
        await page.keyboard.type(',Other=x');
        await page.waitForSelector('#odds-error:not([hidden])');
      });
      assert.deepEqual(found, []);
    });
  }

  test('the error box', async () => {
    const found = await findings(site.url, {}, 'html[data-state=ready]',
      computed({ Edit1: 'abc', Edit2: '3', Edit3: '4' }, '#ErrorBox[open]'));
    assert.deepEqual(found.filter((f) => !windowColours(f)), []);
  });
});
