'use strict';
// The package's Node tests through require, and the one PayoutError both entry points share.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { load, PayoutError } = require('payoutcalc');
const { suite } = require('./suite.cjs');

suite('require', { load, PayoutError });

test('import and require give the same module', async () => {
  const imported = await import('payoutcalc');
  assert.equal(imported.PayoutError, PayoutError);
  assert.equal(await imported.load(), await load());
});
