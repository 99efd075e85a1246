/*
 * Builds the list of routes the router searches and the configuration that goes with it. Each
 * route pairs a path pattern with a screen name and, where the screen needs input, a list of small
 * rules that turn the matched RouteState into ScreenArguments. The rules are stored as functions
 * and run later, when a navigation resolves to the route. The group functions append to one shared
 * vector, whose order matters because the router takes the first pattern that matches.
 * appRouterConfig joins this list with the authentication redirect and the start location.
 */
#include "shell/navigation/route_table.h"

#include "core/errors.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;

using ArgumentRule = std::function<void(const RouteState&, ScreenArguments&)>;

// A path parameter read as a whole number.
ArgumentRule integer(const QString& name, qint64 fallback) {
  // Captures by value, so the rule keeps its own name and fallback after the temporaries passed in
  // are gone. With fallback 0, the segment "0x1F" gives 31 and "abc" gives 0.
  return
      [=](const RouteState& s, ScreenArguments& a) { a.set(name, s.integerParam(name, fallback)); };
}
// A path parameter as text.
ArgumentRule text(const QString& name, const QString& fallback = {}) {
  // The text is passed on as match decoded it, without a check of its form. The fallback stands in
  // only for a parameter that is absent from the state.
  return [=](const RouteState& s, ScreenArguments& a) { a.set(name, s.textParam(name, fallback)); };
}
// Entry `key` of the extra map, passed under the same name.
ArgumentRule extraEntry(const QString& key, const QString& fallback) {
  // The extra value exists only when the navigating code supplied it, so a screen opened by a deep
  // link gets the fallback here.
  return
      [=](const RouteState& s, ScreenArguments& a) { a.set(key, s.extraTextEntry(key, fallback)); };
}
// The extra value as text.
ArgumentRule extraText(const QString& name) {
  // Anything but a QString as the extra value, a map included, gives an empty text.
  return [=](const RouteState& s, ScreenArguments& a) { a.set(name, s.extraText()); };
}
// Ignores the state, so several paths can open one screen with different settings. The literals 0
// and 2 used below choose this overload, because int to qint64 is a standard conversion and ranks
// above a conversion to QString.
ArgumentRule fixed(const QString& name, qint64 value) {
  return [=](const RouteState&, ScreenArguments& a) { a.set(name, value); };
}
ArgumentRule fixed(const QString& name, const QString& value) {
  return [=](const RouteState&, ScreenArguments& a) { a.set(name, value); };
}

// Shared by top and shell, which differ only in the inShell flag. The RoutePattern constructor
// throws StateError for a malformed pattern, so such a mistake surfaces while the table is being
// built rather than on a later navigation.
Route makeRoute(bool inShell, const QString& pattern, const QString& screen,
                std::vector<ArgumentRule> rules) {
  Route route{RoutePattern(pattern), screen, inShell, {}, {}};
  // Without rules the function stays empty, and Router::resolve tests for that and leaves the page
  // with default arguments.
  if (!rules.empty()) {
    // The lambda owns the rules and starts from a fresh ScreenArguments on each call, so nothing
    // carries over from one navigation to the next. The rules run in the order they are listed.
    route.arguments = [rules = std::move(rules)](const RouteState& state) {
      ScreenArguments arguments;
      for (const auto& rule : rules) rule(state, arguments);
      return arguments;
    };
  }
  return route;
}

Route top(const QString& pattern, const QString& screen, std::vector<ArgumentRule> rules = {}) {
  return makeRoute(false, pattern, screen, std::move(rules));
}

Route shell(const QString& pattern, const QString& screen, std::vector<ArgumentRule> rules = {}) {
  return makeRoute(true, pattern, screen, std::move(rules));
}

void addTopLevelRoutes(std::vector<Route>& routes, AuthRedirectSource currentAuth) {
  routes.push_back(top(u"/splash"_s, u"SplashBootScreen"_s, {fixed(u"nextLocation"_s, u"/"_s)}));
  // The empty screen name marks a route that only redirects. If its redirect led back to "/", the
  // router would count that as no redirect and show an error page for the missing screen.
  Route root = top(u"/"_s, {});
  // The source is called on each run instead of reading the role once here, so the home path
  // follows the role that the source gives at that moment. This runs only after the top-level
  // redirect has answered none.
  root.redirect = [currentAuth = std::move(currentAuth)](const RouteState&) {
    return std::optional<QString>(homePathForRole(currentAuth().role));
  };
  routes.push_back(std::move(root));
  routes.push_back(top(u"/login"_s, u"LoginScreen"_s));
  routes.push_back(top(u"/signup"_s, u"SignupScreen"_s));
  routes.push_back(top(u"/reception/tv"_s, u"QueueTvScreen"_s));
  routes.push_back(top(u"/telemedicine/:appointmentId"_s, u"TelemedicineCallScreen"_s,
                       {text(u"appointmentId"_s)}));
}

void addLaboratoryRoutes(std::vector<Route>& routes) {
  routes.push_back(shell(u"/lis/accession"_s, u"AccessionScreen"_s));
  routes.push_back(shell(u"/lis/dictionary"_s, u"TestDictionaryScreen"_s));
  routes.push_back(shell(u"/lis/formulas"_s, u"CalculatedFormulasScreen"_s));
  routes.push_back(shell(u"/lis/analyzers"_s, u"AnalyzerScreen"_s));
  routes.push_back(shell(u"/lis/qc"_s, u"QcScreen"_s));
  routes.push_back(shell(u"/lis/panic-alerts"_s, u"PanicAlertsScreen"_s));
  // 0 for an id that is not a number: no requisition, never another one.
  routes.push_back(shell(u"/lis/dossier/:id"_s, u"LisDossierScreen"_s, {integer(u"id"_s, 0)}));
  routes.push_back(shell(u"/lis/report/:id"_s, u"CumulativeReportScreen"_s, {integer(u"id"_s, 0)}));
  routes.push_back(shell(u"/lis/blood-bank"_s, u"BloodBankScreen"_s));
  routes.push_back(shell(u"/lis/blood-donors"_s, u"BloodDonorScreen"_s));
  routes.push_back(shell(u"/lis/microbiology"_s, u"MicrobiologyScreen"_s));
  routes.push_back(shell(u"/lis/whonet-incubation"_s, u"WhonetIncubationScreen"_s));
  routes.push_back(shell(u"/lis/pathology"_s, u"PathologyScreen"_s));
  routes.push_back(shell(u"/lis/biobank"_s, u"BiobankGridScreen"_s));
  routes.push_back(shell(u"/lis/reagents"_s, u"ReagentInventoryScreen"_s));
  routes.push_back(shell(u"/lis/environmental"_s, u"EnvironmentalTelemetryScreen"_s));
  routes.push_back(shell(u"/lis/qms"_s, u"QmsScreen"_s));
  routes.push_back(shell(u"/lis/staff"_s, u"LisStaffScreen"_s));
  routes.push_back(shell(u"/lis/commissions"_s, u"CommissionsScreen"_s));
  routes.push_back(shell(u"/lis/ai-vision"_s, u"AiMicroscopyScreen"_s));
  routes.push_back(shell(u"/lis/centrifuge"_s, u"CentrifugeScreen"_s));
  // Both values stay text. For "/lis/trends/12/HBA1C" the screen gets patientId "12" and
  // analyteCode "HBA1C"; a path that lacks the last segment has a different segment count and
  // doesn't match.
  routes.push_back(shell(u"/lis/trends/:patientId/:analyteCode"_s, u"AnalyteTrendScreen"_s,
                         {text(u"patientId"_s), text(u"analyteCode"_s, u"HBA1C"_s)}));
  // The report location travels as the extra value and not in the path. Opened without it, the
  // screen gets an empty reportUrl.
  routes.push_back(
      shell(u"/lab/viewer"_s, u"LabReportViewerScreen"_s, {extraText(u"reportUrl"_s)}));
}

void addHospitalRoutes(std::vector<Route>& routes) {
  routes.push_back(shell(u"/hospital/master-dashboard"_s, u"CommandCentreScreen"_s));
  routes.push_back(shell(u"/hospital/staff"_s, u"StaffManagementScreen"_s));
  routes.push_back(shell(u"/hospital/interactive-map"_s, u"WardMapScreen"_s));
  routes.push_back(shell(u"/hospital/infrastructure"_s, u"FacilityInfrastructureScreen"_s));
  routes.push_back(shell(u"/hospital/onboarding/wizard"_s, u"OnboardingWizardScreen"_s));
  routes.push_back(shell(u"/hospital/chargemaster"_s, u"ChargemasterScreen"_s));
  routes.push_back(shell(u"/hospital/er-triage"_s, u"ErTriageScreen"_s));
  routes.push_back(shell(u"/hospital/tpa-claims"_s, u"TpaClaimsScrubberScreen"_s));
  // Opens the same screen as "/reception/queue", "/reception/pos" and "/finance/cashier"; only
  // initialTab differs, 0 for the queue and 2 for the other three paths.
  routes.push_back(
      shell(u"/hospital/cashier-terminal"_s, u"FrontDeskScreen"_s, {fixed(u"initialTab"_s, 2)}));
  routes.push_back(shell(u"/hospital/housekeeping"_s, u"HousekeepingScreen"_s));
  routes.push_back(shell(u"/hospital/ot-board"_s, u"OtBoardScreen"_s));
  routes.push_back(shell(u"/hospital/rcm"_s, u"RcmClaimsScreen"_s));
  routes.push_back(shell(u"/hospital/patients"_s, u"InpatientDirectoryScreen"_s));
  routes.push_back(shell(u"/hospital/inpatient/:admissionId"_s, u"InpatientChartScreen"_s,
                         {integer(u"admissionId"_s, 0)}));
  // The name is part of the path, so it has to be percent-encoded by the code that builds the
  // location. "/hospital/nursing-terminal/7/Test%20Patient" gives admissionId 7 and patientName
  // "Test Patient", while a bare slash in the name would add a segment and prevent the match.
  routes.push_back(shell(u"/hospital/nursing-terminal/:admissionId/:patientName"_s,
                         u"NursingTerminalScreen"_s,
                         {integer(u"admissionId"_s, 0), text(u"patientName"_s, u"Patient"_s)}));
  routes.push_back(shell(u"/ipd/bed-board"_s, u"BedBoardScreen"_s));
  routes.push_back(shell(u"/ipd/nursing-station"_s, u"NursingStationScreen"_s));
  // The name comes from the "patientName" entry of the extra map, unlike the nursing terminal's,
  // and is empty when the entry is missing. This holds for the three "/specialties" routes below
  // as well. The ids differ in type: patientId is passed as text, admissionId as a number.
  routes.push_back(shell(u"/specialties/patient/:patientId/protocols"_s, u"CareProtocolsScreen"_s,
                         {text(u"patientId"_s), extraEntry(u"patientName"_s, QString())}));
  routes.push_back(shell(u"/specialties/ipd/:admissionId/partogram"_s, u"PartogramScreen"_s,
                         {integer(u"admissionId"_s, 0), extraEntry(u"patientName"_s, QString())}));
  routes.push_back(shell(u"/specialties/ipd/:admissionId/icu-flowsheet"_s, u"IcuFlowsheetScreen"_s,
                         {integer(u"admissionId"_s, 0), extraEntry(u"patientName"_s, QString())}));
  routes.push_back(shell(u"/specialties/patient/:patientId/cure-certificates"_s,
                         u"CureCertificatesScreen"_s,
                         {text(u"patientId"_s), extraEntry(u"patientName"_s, QString())}));
}

void addHomeDoctorAndFrontDeskRoutes(std::vector<Route>& routes) {
  routes.push_back(shell(u"/home"_s, u"RoleHomeScreen"_s));
  routes.push_back(shell(u"/profile/edit"_s, u"ProfileSettingsScreen"_s));
  routes.push_back(shell(u"/notifications"_s, u"NotificationCentreScreen"_s));
  routes.push_back(shell(u"/doctor/dashboard"_s, u"DoctorDashboardScreen"_s));
  routes.push_back(shell(u"/doctor/labs/review"_s, u"LabResultsReviewScreen"_s));
  routes.push_back(shell(u"/doctor/rads/review"_s, u"RadiologyReviewScreen"_s));
  routes.push_back(shell(u"/doctor/patients"_s, u"EmrPatientDirectoryScreen"_s));
  routes.push_back(shell(u"/doctor/procedures"_s, u"ProceduresTariffScreen"_s));
  routes.push_back(shell(u"/doctor/surgeries"_s, u"SurgicalCasesScreen"_s));
  routes.push_back(shell(u"/doctor/receptionists"_s, u"ManageMyTeamScreen"_s));
  routes.push_back(shell(u"/doctor/workspace/:appointmentId"_s, u"ClinicalWorkspaceScreen"_s,
                         {integer(u"appointmentId"_s, 0)}));
  // The path alone identifies the case. The name is an optional entry of the extra map, with a
  // general title in its place when it isn't given.
  routes.push_back(shell(u"/doctor/surgeries/:caseId/operative-report"_s,
                         u"OperativeReportScreen"_s,
                         {integer(u"caseId"_s, 0), extraEntry(u"caseName"_s, u"Surgical Case"_s)}));
  routes.push_back(shell(u"/reception/queue"_s, u"FrontDeskScreen"_s, {fixed(u"initialTab"_s, 0)}));
  routes.push_back(shell(u"/reception/patients"_s, u"EmrPatientDirectoryScreen"_s));
  routes.push_back(shell(u"/reception/pos"_s, u"FrontDeskScreen"_s, {fixed(u"initialTab"_s, 2)}));
  // The id is passed as text here, so an id that is not a number reaches the screen unchanged
  // instead of turning into 0.
  routes.push_back(shell(u"/patients/:id"_s, u"PatientDossierScreen"_s, {text(u"id"_s)}));
}

void addFinanceRoutes(std::vector<Route>& routes) {
  routes.push_back(shell(u"/finance/hub"_s, u"CfoHubScreen"_s));
  routes.push_back(shell(u"/finance/coa"_s, u"ChartOfAccountsScreen"_s));
  routes.push_back(shell(u"/finance/chargemaster"_s, u"ChargemasterScreen"_s));
  routes.push_back(shell(u"/finance/cashier"_s, u"FrontDeskScreen"_s, {fixed(u"initialTab"_s, 2)}));
  routes.push_back(shell(u"/finance/shifts"_s, u"DrawerShiftLedgerScreen"_s));
  routes.push_back(shell(u"/finance/shifts/reconcile"_s, u"ShiftReconcileScreen"_s));
  routes.push_back(shell(u"/finance/expenses"_s, u"ExpenseLedgerScreen"_s));
  routes.push_back(shell(u"/finance/waterfall"_s, u"WaterfallScreen"_s));
  routes.push_back(shell(u"/finance/tpa-claims"_s, u"TpaClaimsScreen"_s));
  routes.push_back(shell(u"/finance/reports/pnl"_s, u"ProfitLossScreen"_s));
  routes.push_back(shell(u"/finance/reports/balance-sheet"_s, u"BalanceSheetScreen"_s));
  routes.push_back(shell(u"/finance/reports/department-revenue"_s, u"CfoHubScreen"_s));
}

void addPartnerOversightAndPublicRoutes(std::vector<Route>& routes) {
  routes.push_back(shell(u"/partner/pharmacy"_s, u"PartnerPortalScreen"_s));
  routes.push_back(shell(u"/distributor/dashboard"_s, u"DistributorBoardScreen"_s));
  routes.push_back(shell(u"/b2b/network"_s, u"DeployedNetworkScreen"_s));
  routes.push_back(
      shell(u"/b2b/deploy/:type"_s, u"DeployFacilityScreen"_s, {text(u"type"_s, u"clinic"_s)}));
  routes.push_back(
      shell(u"/b2b/proxy/:clinicId"_s, u"TurnkeyProxyScreen"_s, {text(u"clinicId"_s)}));
  routes.push_back(shell(u"/supplier/procurement"_s, u"SupplierProcurementScreen"_s));
  // This path and the next two open the same screen as "/partner/pharmacy", and none of the four
  // passes an argument that tells them apart.
  routes.push_back(shell(u"/hospital/labs"_s, u"PartnerPortalScreen"_s));
  routes.push_back(shell(u"/hospital/radiology"_s, u"PartnerPortalScreen"_s));
  routes.push_back(shell(u"/radiology/viewer"_s, u"PartnerPortalScreen"_s));
  routes.push_back(
      shell(u"/radiology/viewer/:id"_s, u"ImagingViewerScreen"_s, {integer(u"id"_s, 0)}));
  routes.push_back(shell(u"/gov/dashboard"_s, u"GovQualityDashboardScreen"_s));
  routes.push_back(shell(u"/support/tickets"_s, u"SupportTicketsScreen"_s));
  routes.push_back(
      shell(u"/support/tickets/:id"_s, u"SupportTicketThreadScreen"_s, {text(u"id"_s)}));
  routes.push_back(shell(u"/patient/dashboard"_s, u"PatientDashboardScreen"_s));
  routes.push_back(shell(u"/patient/book"_s, u"PatientBookingScreen"_s));
  routes.push_back(shell(u"/supervisor/matrix"_s, u"SupervisorMatrixScreen"_s));

  // The public catalogues: a list per catalogue and the detail of one item,
  // which is told the kind of item.
  struct Catalogue {
    QString segment;
    QString kind;
  };
  // One row yields two routes. The row "diagnoses" and "diagnosis" gives the list
  // "/public/diagnoses" and the detail "/public/diagnoses/:id", whose screen is told kind
  // "diagnosis". A new row therefore raises the number of shell routes by two, and
  // kShellRouteCount has to follow.
  const Catalogue catalogues[] = {
      {u"medications"_s, u"medication"_s}, {u"diagnoses"_s, u"diagnosis"_s},
      {u"procedures"_s, u"procedure"_s},   {u"labs"_s, u"lab"_s},
      {u"radiology"_s, u"radiology"_s},    {u"instruments"_s, u"instrument"_s},
      {u"devices"_s, u"device"_s},
  };
  for (const auto& catalogue : catalogues) {
    // The list screen gets no arguments, so the seven list routes differ only in their path.
    routes.push_back(shell(u"/public/"_s + catalogue.segment, u"PublicCatalogListScreen"_s));
  }
  routes.push_back(shell(u"/public/market-insights"_s, u"MarketInsightsScreen"_s));
  routes.push_back(shell(u"/public/doctors"_s, u"DoctorsDirectoryScreen"_s));
  routes.push_back(
      shell(u"/public/doctors/:id"_s, u"PublicDoctorProfileScreen"_s, {integer(u"id"_s, 0)}));
  // The fixed rule copies the kind, so the routes don't depend on the local array after this
  // function returns.
  for (const auto& catalogue : catalogues) {
    routes.push_back(shell(u"/public/"_s + catalogue.segment + u"/:id"_s,
                           u"CatalogItemDetailScreen"_s,
                           {fixed(u"kind"_s, catalogue.kind), integer(u"id"_s, 0)}));
  }
}

}  // namespace

// The groups are appended in a set order, and findRoute stops at the first match. A new pattern
// that overlaps an earlier one would be hidden for the paths they share; RoutePattern::overlaps
// can detect such a pair.
std::vector<Route> appRoutes(AuthRedirectSource currentAuth) {
  std::vector<Route> routes;
  // Reserves room for 6 + 105 = 111 routes. This sets only the capacity, so a count that is off
  // costs a reallocation or some spare room, not a route.
  routes.reserve(kTopLevelRouteCount + kShellRouteCount);
  addTopLevelRoutes(routes, std::move(currentAuth));
  addLaboratoryRoutes(routes);
  addHospitalRoutes(routes);
  addHomeDoctorAndFrontDeskRoutes(routes);
  addFinanceRoutes(routes);
  addPartnerOversightAndPublicRoutes(routes);
  return routes;
}

QString initialLocationFor(const std::optional<QString>& platformStartRoute) {
  if (platformStartRoute && normalizeLocationPath(*platformStartRoute) != u"/") {
    // Normalising serves only the comparison, so "/?from=push" still leads to the splash screen.
    // The location is returned as it was handed in, and Router::resolve normalises it again.
    return *platformStartRoute;
  }
  return u"/splash"_s;
}

RouterConfig appRouterConfig(const AppRouterInputs& inputs) {
  AuthRedirectSource current = inputs.currentAuth;
  // Calling an empty std::function throws, so a source that returns the given state takes its
  // place before the "/" redirect captures it.
  if (!current) current = [auth = inputs.auth] { return auth; };
  RouterConfig config;
  config.routes = appRoutes(std::move(current));
  // Captures its own copy of the state, so `inputs` needn't outlive this call. The decision gets
  // just the normalised path; route parameters and the extra value play no part in it.
  config.redirect = [auth = inputs.auth](const RouteState& state) {
    return authRedirect(auth, state.path);
  };
  config.redirectLimit = 5;
  config.initialLocation = initialLocationFor(inputs.platformStartRoute);
  return config;
}

}  // namespace hc
