"""Which generator makes header number: the list of forms for even numbers,
the preprocessor's grammar for odd ones (differential_test.py says why)."""

from forms import make_forms_header
from grammar import make_grammar_header


def make_header(seed, number):
    """Header number, as a Made (headers.py)."""
    if number % 2 == 0:
        return make_forms_header(seed, number // 2)
    return make_grammar_header(seed, number // 2)
