(key) @httpQueryName
(value) @httpQueryValue

["&" "="] @punctuation
