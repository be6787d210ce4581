(method) @httpMethod
(path_component) @httpPathComponent
(query_name) @httpQueryName
(query_value) @httpQueryValue
(hash) @httpHash
(version) @httpVersion
(status) @httpStatus
(reason) @string
(header_name) @httpHeaderName
(header_value) @httpHeaderValue

["/" "?" "&" "=" ":"] @punctuation
