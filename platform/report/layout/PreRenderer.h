#pragma once
// The pre-renderer: a design plus its bound data become pages of primitives
// (PreparedReport.h). It never draws and never moves a dataset.
//
// Each design page is printed in turn, its page numbers following on. On every paper page:
// the report title (first page only), the page header (unless printOnFirstPage is off on the
// first page), the header of the master data being printed when it is reprinted on new
// pages, then bands down to the page footer's place; the page footer at the bottom. Master
// data bands (ordered by Top) print once per row of their dataset, each after its header
// (the nearest Header above it) and before its footer (the nearest Footer below it); the
// report summary follows the last one. A band that does not fit in what is left of the page
// goes to the next page.
//
// Memos evaluate their "[...]" expressions for the row being printed; a stretched memo grows
// with its text (TextLayout.h) and its band with it; views below it shift down by its growth
// (ShiftMode); MaxHeight memos then reach the band's bottom. A highlight condition that
// holds gives the memo its highlight font and background. Aggregates (SUM, COUNT, AVG, MIN,
// MAX) accumulate over the rows of the master band they name (the page's first master when
// they name none) as those rows print; each call is a total of its own. Their flags are read
// and change nothing: every band here is visible and a master prints its rows once. [PAGE#] is the page's number, [TOTALPAGES#] the count
// of pages: a design that uses it (in a memo, a highlight or a variable's expression) is laid
// out twice. [LINE#] is the row's number in its
// band, [DATE] and [TIME] the moment preparation began.
//
// What cannot be printed (an expression that does not parse or names nothing known, a
// dataset the design names but nobody bound, a picture that is no image) shows its message
// in the memo's place and once in PreparedReport::errors; the rest of the report prints.

#include <functional>

#include "platform/report/layout/PreparedReport.h"
#include "platform/report/model/Report.h"

namespace report {

struct PrepareOptions {
  // Called after each page is finished (page count so far).
  std::function<void(int pages)> progress;
  // Called after each row of a master band is printed: rows printed so far of the rows the
  // report prints in all (every master band's rows; twice that when [TOTALPAGES#] lays the
  // report out twice, the first pass counting too).
  std::function<void(int done, int total)> rows;
  // Asked after each row and before each page; true stops the preparation with rtl::EAbort.
  std::function<bool()> cancelled;
  // Paper pages at most; past it rtl::Exception "El reporte excede el máximo de N páginas."
  int maxPages = 100000;
  // Bytes the prepared pages may hold at most (a hostile design can repeat a band of no
  // height, or of many views, many times); past it rtl::Exception "El reporte excede el
  // máximo de N MB de memoria.".
  qsizetype maxBytes = qsizetype(1) << 30;
};

PreparedReport Prepare(const Report& report, const PrepareOptions& options = {});

}  // namespace report
