# CycloneDX's own validator (python3-cyclonedx-lib) accepts the bill: cmake -DBILL=<bom.cdx.json> -P bill.cmake
include("${CMAKE_CURRENT_LIST_DIR}/check.cmake")
run(out python3 -c [[
import sys, cyclonedx.schema as schema, cyclonedx.validation.json as validation
error = validation.JsonStrictValidator(schema.SchemaVersion.V1_6).validate_str(open(sys.argv[1]).read())
sys.exit(error and f"not a valid CycloneDX 1.6 document: {error}")
]] "${BILL}")
message("PASS bill: a valid CycloneDX 1.6 document")
