import { GraphQLScalarType, GraphQLError } from 'graphql';

// Values of the upload scalar are the File objects that the multipart parser
// made of the request's file parts; they can only arrive as variables.
const Upload = new GraphQLScalarType({
  name: 'Upload',
  description: 'A file part of a GraphQL multipart request',
  parseValue(value) {
    if (value && typeof value === 'object' && typeof value.arrayBuffer === 'function') return value;
    throw new GraphQLError('Upload value must be a file part of a multipart request');
  },
  parseLiteral() {
    throw new GraphQLError('Upload values can only be given as variables');
  },
  serialize() {
    throw new GraphQLError('Upload values cannot be returned');
  },
});

export const resolvers = {
  Upload,
  Query: {
    health: () => 'ok',
  },
};
