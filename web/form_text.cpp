#include "web/form_text.h"

#include "common/runtime_error.h"

namespace {

QByteArray encodeFormComponent(const QString& text) {
    return text.toUtf8().toPercentEncoding(" ").replace(' ', '+');
}

} // namespace

QString buildFormText(const QStringList& names, const QStringList& values) {
    // The fields are counted with a 16-bit index: a last index beyond its range fails before the
    // first pair, and stepping past 32,767 fails once the last pair is built.
    const qsizetype lastIndex = names.size() - 1;
    if (lastIndex > maxFormFields)
        throw RuntimeError::overflow();
    QByteArray form;
    for (qsizetype i = 0; i <= lastIndex; ++i) {
        if (i >= values.size())
            throw RuntimeError::subscriptOutOfRange();
        form += encodeFormComponent(names[i]) + '=' + encodeFormComponent(values[i]) + '&';
    }
    if (lastIndex == maxFormFields)
        throw RuntimeError::overflow();
    if (form.isEmpty())
        throw RuntimeError::invalidArgument();
    form.chop(1);
    return QString::fromLatin1(form);
}
