#pragma once
// Designs stored as XML in the layout of .fr3 files, as earlier versions of the suite kept
// them (GN_DREPO.REP_PLAN): a TfrxReport root with its Datasets and Variables, TfrxReportPage
// pages holding band elements (TfrxReportTitle, TfrxPageHeader, TfrxHeader, TfrxMasterData,
// TfrxFooter, TfrxReportSummary, TfrxPageFooter), and view elements inside the bands
// (TfrxMemoView, TfrxSysMemoView, TfrxPictureView, TfrxLineView, TfrxShapeView) with Name,
// Left, Top, Width, Height, Font.*, Frame.*, HAlign, VAlign, DataSet / DataSetName /
// DataField and the text in Text, Memo.UTF8W, Memo.UTF8 or Memo.Text.
//
// Read as the other designer wrote them: numbers may carry a decimal comma ("10,00125");
// colours are signed integers (0x00BBGGRR; negative ones name system colours, 0x1FFFFFFF is
// none); Frame.Typ is a bit set (left 1, right 2, top 4, bottom 8); font heights are negative
// pixels; texts hold "&#13;&#10;" line breaks; bands stand in any order. Whatever the model
// does not understand (attributes, elements, bands and views of other kinds) is kept and
// written back on save, and values left unchanged keep the form they were read in.
//
// A design is untrusted input: a file that is not XML, not a report, too large, too deep or
// with values out of range is refused with EReportDesignError and a Spanish message; reading
// allocates no more than the input's size bounds allow (kMaxDesignBytes and the limits below).

#include <QByteArray>
#include <QString>

#include "platform/report/model/Report.h"
#include "platform/rtl/Exceptions.h"

namespace report {

class EReportDesignError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const noexcept override { return "EReportDesignError"; }
};

inline constexpr qsizetype kMaxDesignBytes = 32 * 1024 * 1024;
inline constexpr int kMaxDesignDepth = 32;
inline constexpr int kMaxDesignElements = 200000;
// The pictures of a design together may not take more than this decoded (each is checked
// from its header before it is decoded).
inline constexpr qint64 kMaxDesignPictureBytes = qint64(256) * 1024 * 1024;
// Positions and sizes beyond this many units (about 26 m) are refused.
inline constexpr double kMaxDesignCoordinate = 100000.0;

// Reads a design; EReportDesignError "El diseño del reporte no es válido: ..." when it is not
// one. Duplicate object names are made unique (Report::MakeNamesUnique).
Report LoadFr3(const QByteArray& bytes);
// Reads a design file; EReportDesignError also when it cannot be read.
Report LoadFr3File(const QString& path);

// The design as XML (UTF-8).
QByteArray SaveFr3(const Report& report);
// Writes the design to `path` whole or not at all; rtl::EInOutError when it cannot be written.
void SaveFr3File(const Report& report, const QString& path);

// Colours as the stored designs write them.
QColor ColorFromDelphi(qint64 value);
qint64 ColorToDelphi(const QColor& color);

}  // namespace report
