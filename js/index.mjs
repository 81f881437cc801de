// The ES-module entry for Node: the CommonJS entry's exports, so that import and require give
// the same module and the same PayoutError.
import payoutcalc from './index.cjs';

export const { load, PayoutError } = payoutcalc;
