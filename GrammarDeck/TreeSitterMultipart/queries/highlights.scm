(delimiter) @comment
(header_name) @httpHeaderName
(header_value) @httpHeaderValue

":" @punctuation
