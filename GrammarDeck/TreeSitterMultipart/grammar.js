// Multipart bodies: parts opened by delimiter lines, each with header lines, a blank line and a body, closed by
// a last delimiter line. Boundaries are not compared: any line starting with "--" is a delimiter where one fits.
module.exports = grammar({
  name: 'multipart',

  extras: $ => [],

  rules: {
    source_file: $ => optional(seq(
      repeat1(seq($.delimiter_line, repeat($.header), $._newline, $.body)),
      $.delimiter_line,
    )),

    delimiter_line: $ => seq($.delimiter, $._newline),

    // Declared before _data: where both match the same text, the earlier token wins.
    delimiter: $ => /--[^\n]+/,

    header: $ => seq($.header_name, ':', $._whitespace, $.header_value, $._newline),

    header_name: $ => /[a-zA-Z0-9_\-]+/,

    header_value: $ => /[^\n]*/,

    body: $ => repeat1(choice($._data, $._newline)),

    _whitespace: $ => /[ \t\r\n]+/,

    _newline: $ => /\r?\n/,

    _data: $ => /[^\n]+/,
  },
});
