#!/usr/bin/env python3
"""Writes CalculatorOracleCases.inc: random expressions over a, b and c with
the values single-precision arithmetic gives them.

The expressions use + - * /, parentheses and the ten functions. They are
parsed here with their own precedence rules (+ 2, - 3, * 4, / 5, equal ones
to the left, so a+b-c is a+(b-c) and a*b/c is a*(b/c)) and every step is
rounded to float32: with numpy.float32 when numpy is there, else by packing
each double result into 4 bytes (the four operators are then exactly what
float32 gives, the functions within their rounding). Only expressions whose
float32 value stays close to the double one are kept, so that the table does
not hang on one ulp of a function.

Run from the repository: python3 blocks/logics/tests/calculator_oracle.py
"""

import math
import os
import random
import struct

try:
    import numpy

    def f32(x):
        return float(numpy.float32(x))
except ImportError:

    def f32(x):
        return struct.unpack("f", struct.pack("f", x))[0]


PRECEDENCE = {"+": 2, "-": 3, "*": 4, "/": 5}
FUNCTIONS = {
    "SIN(": math.sin,
    "COS(": math.cos,
    "TAN(": math.tan,
    "ATAN(": math.atan,
    "EXP(": math.exp,
    "LN(": lambda x: math.log(x) if x > 0 else None,
    "SQRT(": lambda x: math.sqrt(x) if x >= 0 else None,
    "ASIN(": lambda x: math.asin(x) if -1 <= x <= 1 else None,
    "ACOS(": lambda x: math.acos(x) if -1 <= x <= 1 else None,
    "ABS(": abs,
}


def operand(rng, depth):
    roll = rng.random()
    if depth < 3 and roll < 0.2:
        return ["("] + expression(rng, depth + 1) + [")"]
    if depth < 3 and roll < 0.4:
        return [rng.choice(sorted(FUNCTIONS))] + expression(rng, depth + 1) + [")"]
    if roll < 0.75:
        return [rng.choice("abc")]
    return ["%g" % round(rng.uniform(0.1, 9.9), 2)]


def expression(rng, depth=0):
    tokens = operand(rng, depth)
    for _ in range(rng.randint(0, 3 - min(depth, 2))):
        tokens += [rng.choice("+-*/")] + operand(rng, depth)
    return tokens


class Parser:
    """Precedence climbing over the tokens; round gives the arithmetic."""

    def __init__(self, tokens, values, round_):
        self.tokens, self.at, self.values, self.round = tokens, 0, values, round_

    def primary(self):
        token = self.tokens[self.at]
        self.at += 1
        if token == "(" or token in FUNCTIONS:
            inner = self.binary(0)
            self.at += 1  # ")"
            if token == "(":
                return inner
            result = FUNCTIONS[token](inner)
            if result is None:
                raise ArithmeticError(token)
            return self.round(result)
        if token in "abc":
            return self.values[token]
        return self.round(float(token))

    def binary(self, least):
        left = self.primary()
        while self.at < len(self.tokens) and self.tokens[self.at] in PRECEDENCE:
            op = self.tokens[self.at]
            if PRECEDENCE[op] < least:
                break
            self.at += 1
            # An operator of higher precedence on the right binds first;
            # one of equal precedence waits, so equal ones go left to right.
            right = self.binary(PRECEDENCE[op] + 1)
            left = self.round(self.apply(op, left, right))
        return left

    @staticmethod
    def apply(op, left, right):
        if op == "+":
            return left + right
        if op == "-":
            return left - right
        if op == "*":
            return left * right
        if right == 0:
            raise ArithmeticError("/")
        return left / right


def evaluate(tokens, values, round_):
    try:
        return Parser(tokens, {k: round_(v) for k, v in values.items()}, round_).binary(0)
    except (ArithmeticError, OverflowError, ValueError):
        return None


def cases(count, seed=128):
    rng = random.Random(seed)
    kept = []
    while len(kept) < count:
        tokens = expression(rng)
        values = {k: f32(round(rng.uniform(-5, 5), 3)) for k in "abc"}
        single = evaluate(tokens, values, f32)
        double = evaluate(tokens, values, float)
        if single is None or double is None or not math.isfinite(single) or abs(single) > 1e6:
            continue
        if abs(single - double) > 1e-5 * max(1.0, abs(double)):
            continue
        kept.append(("".join(tokens), values, single))
    return kept


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    lines = ["// Written by calculator_oracle.py; expression, a, b, c, value."]
    for text, values, value in cases(300):
        lines.append('{"%s", %sf, %sf, %sf, %sf},' % (text, repr(values["a"]), repr(values["b"]),
                                                   repr(values["c"]), repr(value)))
    with open(os.path.join(here, "CalculatorOracleCases.inc"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
