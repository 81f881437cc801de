// Types of the payoutcalc package.

/** What went wrong: the window's error kinds, its refusal of a box, a market, or a usage. */
export type ErrorKind = 'convert' | 'zero-divide' | 'overflow' | 'invalid-op' | 'refused' | 'market' | 'usage';

/** Thrown by every call for a failure of its input; wrong types throw TypeError instead. */
export class PayoutError extends Error {
  readonly name: 'PayoutError';
  readonly kind: ErrorKind;
  /** In a call over many markets, the index of the market that failed. */
  readonly market?: number;
}

/** The method names, as payoutcalc spells them. */
export type Method = 'multiplicative' | 'additive' | 'power' | 'shin' | 'odds-ratio' | 'standard-error';
/** The odds formats, as payoutcalc spells them. */
export type OddsFormat = 'decimal' | 'fractional' | 'american' | 'hongkong' | 'malay' | 'indonesian';
export type Grid = '2' | '3' | 'ladder' | 'none' | 2 | 3;
export type RoundingMode = 'nearest' | 'down' | 'target';
export type Errors = 'raise' | 'nan';

/** A box's text, or a number, taken as its shortest round-trip text (String(2.1) is "2.1"). */
export type BoxValue = string | number;
/** Odds of one outcome: a number, or a text as payoutcalc reads an argument ("5/4"). */
export type Odd = number | string;
/** One market. */
export type Market = readonly Odd[];
/** Many markets of the same size. */
export type Markets = readonly (readonly Odd[])[];

export interface BoxOptions {
  /** The decimal separator, one byte; default ".". */
  separator?: string;
}
export interface Quote {
  rate: string;
  odds: [string, string, string];
}
export interface BatchOptions extends BoxOptions {
  /** The field delimiter, one byte; default ",", or ";" when the separator is ",". */
  delimiter?: string;
}

export interface MarketOptions {
  /** How many outcomes win (places); default 1. */
  winners?: number;
  /** The format of the odds given; default "decimal". */
  fmt?: OddsFormat;
}
/** With a Float64Array of markets: the outcomes of each market. */
export interface FlatOptions {
  outcomes: number;
}
export interface DevigOptions extends MarketOptions {
  method?: Method;
  /** "raise" (default) throws for a market that has no answer; "nan" gives it NaN and goes on. */
  errors?: Errors;
}
export interface RepriceOptions extends DevigOptions {
  /** The format of the odds given back; default "decimal". Fractional odds are texts. */
  out?: OddsFormat;
  /** Post the odds to a grid: two or three decimals, or the exchange ladder. */
  round?: Grid;
  mode?: RoundingMode;
}

export interface Measures<T> {
  booksum: T;
  payout: T;
  overround: T;
  hold: T;
}

/** devig's answer with fullOutput; P is the shape of the probabilities, T of one value a market. */
export interface Devig<P, T, B, S> {
  probabilities: P;
  fairOdds: P;
  parameter: T;
  /** "S/k", "m", "lambda", "z", "c" or "s". */
  parameterName: string;
  iterations: T extends number ? number : Int32Array;
  residual: T;
  /** Whether a probability lies outside (0, 1): kept as it is, not clamped. */
  flagged: B;
  /** "closed form" or "converged", or why the market has no answer. */
  status: S;
}

export interface PayoutCalc {
  /** The payout rate the window shows: rate("2.10", "3.20", "3.40") is "0.9235". */
  rate(win: BoxValue, draw: BoxValue, loss: BoxValue, options?: BoxOptions): string;
  /** The three odds at the target from the shown rate: ["2.035", "3.101", "3.295"]. */
  convert(
    rate: BoxValue,
    target: BoxValue,
    win: BoxValue,
    draw: BoxValue,
    loss: BoxValue,
    options?: BoxOptions,
  ): [string, string, string];
  /** rate, then convert at the target (default the window's "0.895"). */
  quote(win: BoxValue, draw: BoxValue, loss: BoxValue, target?: BoxValue | null, options?: BoxOptions): Quote;
  quote(win: BoxValue, draw: BoxValue, loss: BoxValue, options: BoxOptions): Quote;
  /** The CSV text payoutcalc batch writes for the records of `csv`. */
  batch(csv: string, options?: BatchOptions): string;

  readonly METHODS: readonly Method[];
  readonly ODDS_FORMATS: readonly OddsFormat[];

  measures(odds: Market, options?: MarketOptions): Measures<number>;
  measures(odds: Markets, options?: MarketOptions): Measures<Float64Array>;
  measures(odds: Float64Array, options: MarketOptions & FlatOptions): Measures<Float64Array>;

  devig(odds: Market, options?: DevigOptions & { fullOutput?: false }): number[];
  devig(odds: Markets, options?: DevigOptions & { fullOutput?: false }): number[][];
  devig(odds: Float64Array, options: DevigOptions & FlatOptions & { fullOutput?: false }): Float64Array;
  devig(odds: Market, options: DevigOptions & { fullOutput: true }): Devig<number[], number, boolean, string>;
  devig(
    odds: Markets,
    options: DevigOptions & { fullOutput: true },
  ): Devig<number[][], Float64Array, boolean[], string[]>;
  devig(
    odds: Float64Array,
    options: DevigOptions & FlatOptions & { fullOutput: true },
  ): Devig<Float64Array, Float64Array, boolean[], string[]>;

  /** The odds at the target payout; texts (null for a market without an answer) for out "fractional". */
  reprice(odds: Market, target: number | string, options?: RepriceOptions & { out?: Exclude<OddsFormat, 'fractional'> }): number[];
  reprice(odds: Markets, target: number | string, options?: RepriceOptions & { out?: Exclude<OddsFormat, 'fractional'> }): number[][];
  reprice(
    odds: Float64Array,
    target: number | string,
    options: RepriceOptions & FlatOptions & { out?: Exclude<OddsFormat, 'fractional'> },
  ): Float64Array;
  reprice(odds: Market, target: number | string, options: RepriceOptions & { out: 'fractional' }): (string | null)[];
  reprice(odds: Markets, target: number | string, options: RepriceOptions & { out: 'fractional' }): (string | null)[][];
  reprice(
    odds: Float64Array,
    target: number | string,
    options: RepriceOptions & FlatOptions & { out: 'fractional' },
  ): (string | null)[];

  /** Values from one format into another: numbers, or with decimals (and always into fractional) texts. */
  convertOdds(value: Odd, src: OddsFormat, dst: Exclude<OddsFormat, 'fractional'>): number;
  convertOdds(values: readonly Odd[], src: OddsFormat, dst: Exclude<OddsFormat, 'fractional'>): number[];
  convertOdds(values: Float64Array, src: OddsFormat, dst: Exclude<OddsFormat, 'fractional'>): Float64Array;
  convertOdds(value: Odd, src: OddsFormat, dst: OddsFormat, options: { decimals?: number }): string;
  convertOdds(values: readonly Odd[] | Float64Array, src: OddsFormat, dst: OddsFormat, options: { decimals?: number }): string[];
  convertOdds(value: Odd, src: OddsFormat, dst: 'fractional'): string;
  convertOdds(values: readonly Odd[] | Float64Array, src: OddsFormat, dst: 'fractional'): string[];
}

/** Loads the WebAssembly module (once) and gives its calls. */
export function load(): Promise<PayoutCalc>;
