// Shorthand for the record tables: inside a block that declares `using R = <record>;`,
// F(name) binds a plain field, A(name) a fixed-size array, S(name) a fixed-size text field.
#ifndef RUKO_PYTHON_RECORD_FIELDS_H
#define RUKO_PYTHON_RECORD_FIELDS_H

#define F(name) .field(#name, &R::name)
#define A(name) .array(#name, &R::name)
#define S(name) .text(#name, &R::name)

#endif
