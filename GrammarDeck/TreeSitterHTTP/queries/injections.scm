; Each typed body goes to the language of its name in the language catalog.
((form_body) @injection.content (#set! injection.language "form"))
((multipart_body) @injection.content (#set! injection.language "multipart"))
((html_body) @injection.content (#set! injection.language "html"))
((css_body) @injection.content (#set! injection.language "css"))
((javascript_body) @injection.content (#set! injection.language "javascript"))
((json_body) @injection.content (#set! injection.language "json"))
((xml_body) @injection.content (#set! injection.language "xml"))
