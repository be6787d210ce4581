// Raw HTTP/1.x messages: start line, header lines, blank line, body. The first Content-Type header picks the
// body node, which the injections query hands to the body's own language. Nothing is skipped as whitespace.

const restOfLine = /[^\n]*/;

// Content-Type values that type the body, by prefix (case-sensitive). Each becomes its own header variant.
const typedHeaders = [
  ['_form_header', '_form_header_value', 'form_body'],
  ['_multipart_header', '_multipart_header_value', 'multipart_body'],
  ['_html_header', '_html_header_value', 'html_body'],
  ['_css_header', '_css_header_value', 'css_body'],
  ['_javascript_header', '_javascript_header_value', 'javascript_body'],
  ['_json_header', '_json_header_value', 'json_body'],
  ['_xml_header', '_xml_header_value', 'xml_body'],
  ['_content_type_header', 'header_value', 'body'],
];

const methods = [
  'GET', 'PUT', 'ACL', 'HEAD', 'POST', 'COPY', 'LOCK', 'MOVE', 'BIND', 'LINK', 'PATCH', 'TRACE', 'MKCOL',
  'MERGE', 'PURGE', 'NOTIFY', 'SEARCH', 'UNLOCK', 'REBIND', 'UNBIND', 'REPORT', 'DELETE', 'UNLINK', 'CONNECT',
  'MSEARCH', 'OPTIONS', 'PROPFIND', 'CHECKOUT', 'PROPPATCH', 'SUBSCRIBE', 'MKCALENDAR', 'MKACTIVITY',
  'UNSUBSCRIBE', 'SOURCE',
];

function typedHeader($, value) {
  return seq(
    alias($._content_type_name, $.header_name),
    ':',
    $._whitespace,
    // The generic value stays itself: aliasing it to its own name would make the alias per-production.
    value.name === 'header_value' ? value : alias(value, $.header_value),
    $._newline,
  );
}

module.exports = grammar({
  name: 'http',

  extras: $ => [],

  rules: {
    source_file: $ => optional(seq(
      $._start_line,
      choice(
        seq(repeat1($.header), optional(seq($._newline, $.body))),
        ...typedHeaders.map(([header, , body]) => seq(
          repeat($.header),
          alias($[header], $.header),
          repeat($.header),
          optional(seq($._newline, $[body])),
        )),
      ),
    )),

    _start_line: $ => choice($.request_line, $.status_line),

    request_line: $ => seq($.method, $._space, $._target, $._space, $.version, $._newline),

    method: $ => choice(...methods),

    _target: $ => seq(
      $._path,
      optional(seq('?', $.query_item, repeat(seq('&', $.query_item)))),
      optional($.hash),
    ),

    _path: $ => repeat1(seq('/', $.path_component)),

    path_component: $ => /[^ #\/?]*/,

    query_item: $ => seq($.query_name, optional(seq('=', $.query_value))),

    query_name: $ => /[^ #&=]+/,

    query_value: $ => /[^ #&]*/,

    hash: $ => /#[a-zA-Z0-9_]*/,

    version: $ => /HTTP\/[0-9]\.[0-9]/,

    status_line: $ => seq($.version, $._space, $.status, $._space, $.reason, $._newline),

    status: $ => /[0-9]+/,

    reason: $ => /[^\n]+/,

    // Declared before header_name: where both match the same text, the earlier token wins.
    _content_type_name: $ => /[cC]ontent-[tT]ype/,

    header: $ => seq($.header_name, ':', $._whitespace, $.header_value, $._newline),

    header_name: $ => /[a-zA-Z0-9_\-]+/,

    _form_header: $ => typedHeader($, $._form_header_value),
    _multipart_header: $ => typedHeader($, $._multipart_header_value),
    _html_header: $ => typedHeader($, $._html_header_value),
    _css_header: $ => typedHeader($, $._css_header_value),
    _javascript_header: $ => typedHeader($, $._javascript_header_value),
    _json_header: $ => typedHeader($, $._json_header_value),
    _xml_header: $ => typedHeader($, $._xml_header_value),
    _content_type_header: $ => typedHeader($, $.header_value),

    // Typed values come before the generic header_value, so a typed prefix always wins a tie.
    _form_header_value: $ => /application\/x-www-form-urlencoded[^\n]*/,
    _multipart_header_value: $ => /multipart\/[^\n]*/,
    _html_header_value: $ => /text\/html[^\n]*/,
    _css_header_value: $ => /text\/css[^\n]*/,
    _javascript_header_value: $ => choice(
      /application\/javascript[^\n]*/,
      /application\/x-javascript[^\n]*/,
      /text\/javascript[^\n]*/,
    ),
    _json_header_value: $ => /application\/json[^\n]*/,
    _xml_header_value: $ => choice(
      /text\/xml[^\n]*/,
      /application\/xml[^\n]*/,
      /application\/xhtml\+xml[^\n]*/,
      /image\/svg\+xml[^\n]*/,
    ),

    header_value: $ => restOfLine,

    body: $ => repeat1($._data),
    form_body: $ => repeat1($._data),
    multipart_body: $ => repeat1($._data),
    html_body: $ => repeat1($._data),
    css_body: $ => repeat1($._data),
    javascript_body: $ => repeat1($._data),
    json_body: $ => repeat1($._data),
    xml_body: $ => repeat1($._data),

    _data: $ => choice(/[^\n]+/, $._newline),

    _whitespace: $ => /[ \t\r\n]+/,

    _space: $ => ' ',

    _newline: $ => /\r?\n/,
  },
});
