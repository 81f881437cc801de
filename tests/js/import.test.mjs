// The package's Node tests through import.
import { load, PayoutError } from 'payoutcalc';
import { createRequire } from 'node:module';

const { suite } = createRequire(import.meta.url)('./suite.cjs');
suite('import', { load, PayoutError });
