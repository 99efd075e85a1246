# The area map: every feature area, one line each, with the only other areas
# whose data/ and state/ it may use ("acute/data": that area's data/ only).
# An area never uses another area's ui/ or its register function, and the
# map has no cycles. Everything else between areas goes through the shell's
# registries. scripts/check_area_includes.cmake checks every include against
# this map; src/features/CMakeLists.txt links each area's library to the
# libraries of the areas it uses.
hc_area(practice)
hc_area(reception USES practice)
hc_area(finance USES reception practice)
hc_area(inpatient USES reception finance)
hc_area(acute USES inpatient finance practice)
hc_area(clinical USES practice acute/data)
hc_area(partners)
hc_area(lab USES partners)
hc_area(lab_services USES lab)
hc_area(pharmacy USES partners public)
hc_area(imaging USES partners)
hc_area(public USES partners clinical)
hc_area(patient USES practice)
hc_area(telemedicine)
hc_area(oversight)
hc_area(support)
