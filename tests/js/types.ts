// Every call of the package with the types its answers should have; tsc --noEmit checks it
// against index.d.ts, and the @ts-expect-error lines check that misuse is refused.
import { load, PayoutError, type ErrorKind, type Method, type OddsFormat, type PayoutCalc } from 'payoutcalc';

async function main(): Promise<void> {
  const pc: PayoutCalc = await load();
  const rate: string = pc.rate('2.10', 3.2, '3.40', { separator: '.' });
  const converted: [string, string, string] = pc.convert(rate, '0.895', 2.1, 3.2, 3.4);
  const quoted: { rate: string; odds: [string, string, string] } = pc.quote('2.10', '3.20', '3.40');
  const atTarget = pc.quote('2,10', '3,20', '3,40', '0,9', { separator: ',' });
  const withOptions = pc.quote('2,10', '3,20', '3,40', { separator: ',' });
  const csv: string = pc.batch('2.10,3.20,3.40\n', { separator: '.', delimiter: ',' });
  const methods: readonly Method[] = pc.METHODS;
  const formats: readonly OddsFormat[] = pc.ODDS_FORMATS;

  const one: number = pc.measures([2.1, 3.2, 3.4]).payout;
  const many: Float64Array = pc.measures([[2.1, 3.2, 3.4]], { winners: 1 }).hold;
  const flat: Float64Array = pc.measures(new Float64Array(6), { outcomes: 3 }).booksum;

  const p: number[] = pc.devig([2.1, 3.2, 3.4], { method: 'shin' });
  const ps: number[][] = pc.devig([['5/4', '6/4', '2/1']], { fmt: 'fractional' });
  const pf: Float64Array = pc.devig(new Float64Array(6), { outcomes: 3, errors: 'nan' });
  const full = pc.devig([2.1, 3.2, 3.4], { fullOutput: true });
  const fullParameter: number = full.parameter;
  const fullFlagged: boolean = full.flagged;
  const fullStatus: string = full.status;
  const fullIterations: number = full.iterations;
  const fulls = pc.devig(new Float64Array(6), { outcomes: 3, fullOutput: true, method: 'power' });
  const fullsOdds: Float64Array = fulls.fairOdds;
  const fullsIterations: Int32Array = fulls.iterations;
  const fullsStatus: string[] = fulls.status;
  const fullsFlagged: boolean[] = fulls.flagged;

  const odds: number[] = pc.reprice([2.1, 3.2, 3.4], 0.895, { method: 'power', round: 2, mode: 'target' });
  const texts: (string | null)[] = pc.reprice([2.1, 3.2, 3.4], '0.9', { out: 'fractional' });
  const flatOdds: Float64Array = pc.reprice(new Float64Array(6), 0.9, { outcomes: 3, out: 'american', round: 'ladder' });
  const nested: number[][] = pc.reprice([[2.1, 3.2, 3.4]], 0.9, { winners: 1, errors: 'nan' });

  const decimal: number = pc.convertOdds(-150, 'american', 'decimal');
  const figures: number[] = pc.convertOdds(['5/4'], 'fractional', 'hongkong');
  const flatFigures: Float64Array = pc.convertOdds(new Float64Array(2), 'decimal', 'malay');
  const fraction: string = pc.convertOdds(2.25, 'decimal', 'fractional');
  const fixed: string[] = pc.convertOdds([2.25], 'decimal', 'indonesian', { decimals: 2 });

  try {
    pc.rate('abc', 3, 4);
  } catch (e) {
    if (e instanceof PayoutError) {
      const kind: ErrorKind = e.kind;
      const market: number | undefined = e.market;
      console.log(kind, market, e.message);
    }
  }

  // @ts-expect-error: a box is a string or a number
  pc.rate(true, 3, 4);
  // @ts-expect-error: no such method
  pc.devig([2, 3], { method: 'logit' });
  // @ts-expect-error: a Float64Array of markets needs its outcomes
  pc.devig(new Float64Array(6));
  // @ts-expect-error: fractional odds come back as texts
  const wrong: number[] = pc.reprice([2, 3], 0.9, { out: 'fractional' });

  console.log(rate, converted, quoted, atTarget, withOptions, csv, methods, formats, one, many, flat);
  console.log(p, ps, pf, fullParameter, fullFlagged, fullStatus, fullIterations, fullsOdds, fullsIterations);
  console.log(fullsStatus, fullsFlagged, odds, texts, flatOdds, nested, decimal, figures, flatFigures, fraction, fixed, wrong);
}

void main();
